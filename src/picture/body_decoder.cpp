#include "picture/body_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "container/fatal.h"
#include "container/member_stream.h"
#include "platform/machine.h"

namespace picture {
namespace {

constexpr uint32_t kWindow = platform::VgaMemory::kPlaneSize;

// A run is at most 128 bytes; knowing that, the compiler inlines the long copies as string
// instructions that are slow to start, where the library's memcpy and memset are fast.
// Hiding the bound keeps the library calls.
uint32_t run_length(uint32_t n) {
  asm("" : "+r"(n));
  return n;
}

// Most runs of a picture are short: those of up to 64 bytes (filled: 32) are stored with
// two moves of a fixed size, the second ending at the run's end, which the compiler inlines
// as word moves, instead of a call to the library's memcpy or memset, which is faster only
// for the longer ones. Only the run's own bytes are read and written.
template <size_t kSize>
void copy_pair(uint8_t* dst, const uint8_t* src, uint32_t n) {  // kSize <= n <= 2 * kSize
  std::memcpy(dst, src, kSize);
  std::memcpy(dst + n - kSize, src + n - kSize, kSize);
}

template <size_t kSize>
void fill_pair(uint8_t* dst, uint8_t value, uint32_t n) {  // kSize <= n <= 2 * kSize
  std::memset(dst, value, kSize);
  std::memset(dst + n - kSize, value, kSize);
}

void copy_run(uint8_t* dst, const uint8_t* src, uint32_t n) {
  if (n > 64) {
    std::memcpy(dst, src, run_length(n));
  } else if (n >= 32) {
    copy_pair<32>(dst, src, n);
  } else if (n >= 16) {
    copy_pair<16>(dst, src, n);
  } else if (n >= 8) {
    copy_pair<8>(dst, src, n);
  } else if (n >= 4) {
    copy_pair<4>(dst, src, n);
  } else {  // 1 to 3 bytes: the first, the middle and the last
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  }
}

void fill_run(uint8_t* dst, uint8_t value, uint32_t n) {
  if (n > 32) {
    std::memset(dst, value, run_length(n));
  } else if (n >= 16) {
    fill_pair<16>(dst, value, n);
  } else if (n >= 8) {
    fill_pair<8>(dst, value, n);
  } else if (n >= 4) {
    fill_pair<4>(dst, value, n);
  } else {
    dst[0] = value;
    dst[n / 2] = value;
    dst[n - 1] = value;
  }
}

// One body in progress: the stream, display memory and the 16-bit write offset.
class BodyReader {
 public:
  BodyReader(container::MemberStream& stream, platform::VgaMemory& memory, container::Fatal& fatal)
      : stream_(stream), memory_(memory), fatal_(fatal) {}

  uint16_t offset = 0;

  // Rows as they stand: exactly `row_bytes` bytes.
  void copy_segment(uint16_t row_bytes) {
    for (uint32_t left = row_bytes; left > 0;) {
      const uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(left, literal_.size()));
      const uint8_t* src = stream_.take_inline(count);
      if (src == nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
          literal_[i] = next();
        }
        src = literal_.data();
      }
      memory_.copy(offset, src, count);
      offset = static_cast<uint16_t>(offset + count);
      left -= count;
    }
  }

  // ByteRun1 until at least `row_bytes` bytes have been written since the segment began.
  // A run is not cut at the row's end: an overshoot lands in the following memory.
  void decode_segment(uint16_t row_bytes) {
    // Runs that stay inside the window go straight into the one plane (or the chunky
    // window) the map mask selects, read straight from the stream's buffer while it holds
    // a whole run; the rest go byte by byte and through the general writes.
    uint32_t written = 0;
    while (written < row_bytes) {
      const std::span<const uint8_t> in = stream_.inline_bytes();
      uint8_t* target = nullptr;
      if (in.size() > 129) {
        // What the rest of the segment may write: its last run starts before row_bytes.
        const uint32_t reach = std::min<uint32_t>(row_bytes - written + 127u, kWindow - offset);
        target = memory_.single_write_target(offset, reach);
      }
      written += target != nullptr ? fast_runs(target, in, row_bytes - written) : slow_run();
    }
  }

 private:
  // Runs from `in` while it holds a whole one (a count byte and up to 128 more), until
  // `wanted` bytes are written or a run would cross the window's end. Returns the bytes
  // written.
  uint32_t fast_runs(uint8_t* target, std::span<const uint8_t> in, uint32_t wanted) {
    const uint8_t* p = in.data();
    const uint8_t* const last = in.data() + in.size() - 129;  // a whole run fits from here
    uint32_t at = offset;
    uint32_t written = 0;
    while (written < wanted && p <= last) {
      const uint8_t n = *p;
      uint32_t count;
      if (n < 0x80) {
        count = n + 1u;
        if (at + count > kWindow) {
          break;
        }
        copy_run(target + at, p + 1, count);
        p += 1 + count;
      } else if (n != 0x80) {
        count = 257u - n;
        if (at + count > kWindow) {
          break;
        }
        fill_run(target + at, p[1], count);
        p += 2;
      } else {
        ++p;  // 80h: no operation
        continue;
      }
      at += count;
      written += count;
    }
    stream_.skip_inline(static_cast<uint16_t>(p - in.data()));
    offset = static_cast<uint16_t>(at);
    memory_.single_write_done(written);
    // A run crossing the window's end goes the general way.
    return written > 0 || p != in.data() ? written : slow_run();
  }

  // One run through next_byte and the general writes, which wrap at 64 KB. Returns the
  // bytes written (0 for the no-operation code).
  uint32_t slow_run() {
    const uint8_t n = next();
    uint32_t count;
    if (n < 0x80) {
      count = n + 1u;
      const uint8_t* src = stream_.take_inline(static_cast<uint16_t>(count));
      if (src == nullptr) {
        for (uint32_t i = 0; i < count; ++i) {
          literal_[i] = next();
        }
        src = literal_.data();
      }
      memory_.copy(offset, src, count);
    } else if (n != 0x80) {
      count = 257u - n;
      memory_.fill(offset, next(), count);
    } else {
      return 0;  // 80h: no operation
    }
    offset = static_cast<uint16_t>(offset + count);
    return count;
  }

  uint8_t next() {
    if (const uint8_t* p = stream_.take_inline(1)) {
      return *p;
    }
    // The slow path: the buffer's last byte (and its refill) or bytes past the last fill.
    const uint8_t b = stream_.next_byte();
    if (stream_.past_end()) {
      fatal_.fail(container::kMsgFileError,
                  "picture " + stream_.name() + " ends inside its BODY, at the container's end");
    }
    return b;
  }

  container::MemberStream& stream_;
  platform::VgaMemory& memory_;
  container::Fatal& fatal_;
  std::array<uint8_t, 128> literal_{};
};

}  // namespace

void decode_body(container::MemberStream& stream, platform::Machine& machine,
                 const PictureGeometry& geometry, BodyCoding coding, container::Fatal& fatal) {
  BodyReader reader(stream, machine.vga().memory(), fatal);
  const bool planar = geometry.planes != 8;
  const auto segment = [&reader, coding](uint16_t row_bytes) {
    if (coding == BodyCoding::kStored) {
      reader.copy_segment(row_bytes);
    } else {
      reader.decode_segment(row_bytes);
    }
  };
  for (;;) {
    const uint16_t row_start = reader.offset;
    if (planar) {
      for (uint8_t p = 0; p < 4; ++p) {
        machine.out(platform::kSequencerIndex, 2);  // the map mask
        machine.out(platform::kSequencerData, static_cast<uint8_t>(1u << p));
        reader.offset = row_start;
        segment(geometry.row_bytes);
      }
    } else {
      segment(geometry.row_bytes);
    }
    // The next row starts where the last segment ended.
    if (reader.offset >= geometry.frame_bytes) {
      return;
    }
  }
}

}  // namespace picture
