#include "picture/body_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "container/fatal.h"
#include "container/member_stream.h"
#include "platform/machine.h"

namespace picture {
namespace {

constexpr uint32_t kWindow = platform::VgaMemory::kPlaneSize;

// A run of `n` bytes (1 to 128) is stored with two moves of a fixed size, the second ending
// at the run's end, which the compiler inlines as word moves: for runs of these sizes the
// library's memcpy and memset cost more in their call and their choice of method than in the
// bytes. `pair(size)` makes the two moves of std::integral_constant `size` bytes each (size
// <= n <= 2 * size); a run of 1 to 3 bytes is stored by `one(i)` for its first, middle and
// last byte. Only the run's own bytes are read and written.
template <typename Pair, typename One>
[[gnu::always_inline]] inline void store_run(uint32_t n, Pair pair, One one) {
  if (n >= 16) {
    if (n >= 64) {
      pair(std::integral_constant<uint32_t, 64>{});
    } else if (n >= 32) {
      pair(std::integral_constant<uint32_t, 32>{});
    } else {
      pair(std::integral_constant<uint32_t, 16>{});
    }
  } else if (n >= 8) {
    pair(std::integral_constant<uint32_t, 8>{});
  } else if (n >= 4) {
    pair(std::integral_constant<uint32_t, 4>{});
  } else {
    one(0);
    one(n / 2);
    one(n - 1);
  }
}

[[gnu::always_inline]] inline void copy_run(uint8_t* dst, const uint8_t* src, uint32_t n) {
  store_run(
      n,
      [&](auto size) {
        std::memcpy(dst, src, size);
        std::memcpy(dst + n - size, src + n - size, size);
      },
      [&](uint32_t i) { dst[i] = src[i]; });
}

[[gnu::always_inline]] inline void fill_run(uint8_t* dst, uint8_t value, uint32_t n) {
  store_run(
      n,
      [&](auto size) {
        std::memset(dst, value, size);
        std::memset(dst + n - size, value, size);
      },
      [&](uint32_t i) { dst[i] = value; });
}

using platform::VgaMemory;

// One body in progress: the stream, display memory and the 16-bit write offset.
class BodyReader {
 public:
  // `batched`: nothing but this reader reads or writes display memory until the body ends
  // (no tap or unit watches the map mask's writes), so that each memory's span of runs
  // stays open from one segment to the next of that memory while they join up.
  BodyReader(container::MemberStream& stream, VgaMemory& memory, container::Fatal& fatal,
             bool batched)
      : stream_(stream), memory_(memory), fatal_(fatal), batched_(batched) {}
  BodyReader(const BodyReader&) = delete;
  BodyReader& operator=(const BodyReader&) = delete;
  ~BodyReader() { close_spans(); }

  uint16_t offset = 0;
  bool batched() const { return batched_; }

  // Rows as they stand: exactly `row_bytes` bytes. (`memory` is decode_segment's.)
  void copy_segment(uint16_t row_bytes, size_t /*memory*/) {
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
  // `memory`: VgaMemory::single_memory() as the segment begins, which the caller knows.
  [[gnu::always_inline]] void decode_segment(uint16_t row_bytes, size_t memory) {
    // Runs that stay inside the window go straight into the one plane (or the chunky
    // window) the map mask selects, read straight from the stream's buffer while it holds
    // a whole run; the rest go byte by byte and through the general writes.
    uint32_t written = 0;
    while (written < row_bytes) {
      const std::span<const uint8_t> in = stream_.inline_bytes();
      VgaMemory::DirectSpan* span = !in.empty() ? span_here(memory) : nullptr;
      written += span != nullptr ? fast_runs(*span, in, row_bytes - written) : slow_run();
    }
  }

  // Every span closed: display memory says what was written.
  void close_spans() {
    for (VgaMemory::DirectSpan& span : spans_) {
      memory_.close_span(span);
    }
  }

  // Where whole_rows stopped: the row it was in, the plane whose segment comes next and the
  // bytes that segment has written already; or the frame full.
  struct RowsStop {
    bool frame_full = false;
    uint16_t row_start = 0;
    uint8_t plane = 0;
    uint16_t written = 0;
  };

  // Whole planar rows of a batched ByteRun1 body once the sequencer's index points at the
  // map mask: the same stores in the same order as decode_segment's, with the stream's
  // place, the write offset and the four planes' spans held from plane to plane and row to
  // row instead of handed back and taken again for each segment. Nothing looks at the map
  // mask meanwhile (the body is batched), so it is given once, as the last plane written
  // leaves it. Stops where a run is not whole in the stream's buffer, before a row that
  // could reach the window's end, or where a plane's span does not go on at the row's start
  // (an overshoot); the general way goes on from there.
  RowsStop whole_rows(platform::Vga& vga, const PictureGeometry& geometry) {
    RowsStop stop{.row_start = offset};
    const std::span<const uint8_t> in = stream_.inline_bytes();
    if (in.size() <= 129 || memory_.memory_for_mask(1) != 0) {
      return stop;  // too few bytes for a whole run, or no planes
    }
    for (uint8_t plane = 0; plane < 4; ++plane) {  // each plane's span open at the row's start
      vga.write_sequencer_data(static_cast<uint8_t>(1u << plane));
      span_at(plane, offset);
    }
    const uint8_t* p = in.data();
    const uint8_t* const last = in.data() + in.size() - 129;  // a whole run fits from here
    uint32_t row_start = offset;
    uint32_t at = offset;
    uint8_t plane = 0;
    for (;;) {
      const uint32_t end = row_start + geometry.row_bytes;
      if (end + 127u > kWindow) {
        plane = 0;
        stop = {.row_start = static_cast<uint16_t>(row_start)};
        break;
      }
      for (plane = 0; plane < 4; ++plane) {
        VgaMemory::DirectSpan& span = spans_[plane];
        if (span.end != row_start) {
          break;
        }
        const Runs runs = store_runs<false>(span.base, p, last, row_start, end);
        p = runs.p;
        at = runs.at;
        span.end = at;
        if (at < end) {
          break;
        }
      }
      if (plane < 4) {  // `at` is inside this plane's segment, or where the last one ended
        stop = {.row_start = static_cast<uint16_t>(row_start),
                .plane = plane,
                .written = static_cast<uint16_t>(at < end ? at - row_start : 0)};
        break;
      }
      row_start = at;
      if (row_start >= geometry.frame_bytes) {
        plane = 3;
        stop = {.frame_full = true, .row_start = static_cast<uint16_t>(row_start)};
        break;
      }
    }
    vga.write_sequencer_data(static_cast<uint8_t>(1u << plane));
    stream_.skip_inline(static_cast<uint16_t>(p - in.data()));
    offset = static_cast<uint16_t>(at);
    return stop;
  }

 private:
  // The span for stores at the offset, in memory k, the one CPU writes land in: the one
  // open there when it ends at the offset, else a new one; nullptr when they land in none
  // or several (kNoMemory).
  [[gnu::always_inline]] VgaMemory::DirectSpan* span_here(size_t k) { return span_at(k, offset); }
  [[gnu::always_inline]] VgaMemory::DirectSpan* span_at(size_t k, uint32_t at) {
    if (k == VgaMemory::kNoMemory) {
      return nullptr;
    }
    VgaMemory::DirectSpan& span = spans_[k];
    if (span.base == nullptr || span.end != at) {
      memory_.close_span(span);
      span = memory_.open_span(static_cast<uint16_t>(at));
    }
    return &span;
  }

  // Runs from `in` while it holds them whole, until `wanted` bytes are written or a run
  // would cross the window's end. Returns the bytes written.
  [[gnu::always_inline]] uint32_t fast_runs(VgaMemory::DirectSpan& span,
                                            std::span<const uint8_t> in, uint32_t wanted) {
    const uint32_t start = offset;
    const uint32_t end = start + wanted;
    Runs runs{in.data(), start};
    if (in.size() > 129) {
      const uint8_t* const last = in.data() + in.size() - 129;  // a whole run fits from here
      // Where no run of the segment can reach the window's end, no run needs to look.
      runs = end + 127u <= kWindow ? store_runs<false>(span.base, in.data(), last, start, end)
                                   : store_runs<true>(span.base, in.data(), last, start, end);
    }
    // The buffer's last runs, each looked at for being whole.
    if (runs.at < end) {
      runs = store_runs<true, true>(span.base, runs.p, in.data() + in.size(), runs.at, end);
    }
    const uint32_t written = runs.at - start;
    stream_.skip_inline(static_cast<uint16_t>(runs.p - in.data()));
    offset = static_cast<uint16_t>(runs.at);
    span.end = runs.at;
    if (!batched_) {
      memory_.close_span(span);
    }
    // A run cut by the buffer's end, or crossing the window's end, goes the general way.
    return written > 0 || runs.p != in.data() ? written : slow_run();
  }

  // Where store_runs stopped: in the input and in the window.
  struct Runs {
    const uint8_t* p;
    uint32_t at;
  };

  // The loop of fast_runs, from window offset `at` to `end` or until the input reaches
  // `stop`: without kCheckInput, the last place a whole run (a count byte and up to 128
  // more) fits from; with it, the input's end, each run taken only when all its bytes lie
  // before it. With kCheckWindow, also until a run would cross the window's end.
  template <bool kCheckWindow, bool kCheckInput = false>
  [[gnu::always_inline]] static Runs store_runs(uint8_t* target, const uint8_t* p,
                                                const uint8_t* stop, uint32_t at, uint32_t end) {
    while (at < end && (kCheckInput ? p < stop : p <= stop)) {
      const uint8_t n = *p;
      if (n < 0x80) {
        const uint32_t count = n + 1u;
        if ((kCheckWindow && at + count > kWindow) ||
            (kCheckInput && static_cast<size_t>(stop - p) < 1 + count)) {
          break;
        }
        copy_run(target + at, p + 1, count);
        p += 1 + count;
        at += count;
      } else if (n != 0x80) {
        const uint32_t count = 257u - n;
        if ((kCheckWindow && at + count > kWindow) || (kCheckInput && stop - p < 2)) {
          break;
        }
        fill_run(target + at, p[1], count);
        p += 2;
        at += count;
      } else {
        ++p;  // 80h: no operation
      }
    }
    return {p, at};
  }

  // One run through next_byte and the general writes, which wrap at 64 KB. Returns the
  // bytes written (0 for the no-operation code).
  uint32_t slow_run() {
    close_spans();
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
  VgaMemory& memory_;
  container::Fatal& fatal_;
  const bool batched_;
  std::array<VgaMemory::DirectSpan, VgaMemory::kMemories> spans_{};
  std::array<uint8_t, 128> literal_{};
};

// Row by row and, in the planar modes, plane by plane, the map mask written for each plane
// and each plane's segment written from the row's start; the next row starts where the
// last segment ended.
// `whole_rows`: a ByteRun1 body that nothing watches takes the rows it can through
// BodyReader::whole_rows, which leaves display memory, the stream and the sequencer as
// this loop would.
template <typename Segment>
[[gnu::always_inline]] inline void decode_rows(BodyReader& reader, platform::Machine& machine,
                                               const PictureGeometry& geometry, Segment segment,
                                               bool whole_rows) {
  const bool planar = geometry.planes != 8;
  VgaMemory& memory = machine.vga().memory();
  // Once the sequencer's index points at the map mask, a batched body (no tap, no unit on
  // the sequencer's ports) gives the mask to the sequencer straight: the index write would
  // store the same index again, and the ports would pass the data write on to it alone.
  bool index_set = false;
  for (;;) {
    uint16_t row_start = reader.offset;
    uint8_t first_plane = 0;
    uint16_t first_written = 0;  // by the first plane's segment before this loop takes it on
    if (planar && whole_rows && index_set && reader.batched()) {
      const BodyReader::RowsStop stop = reader.whole_rows(machine.vga(), geometry);
      if (stop.frame_full) {
        return;
      }
      row_start = stop.row_start;
      first_plane = stop.plane;
      first_written = stop.written;
    }
    if (planar) {
      for (uint8_t p = first_plane; p < 4; ++p) {
        const uint8_t mask = static_cast<uint8_t>(1u << p);
        // The memory the segment writes: known from the mask given straight, asked of
        // display memory after the ports (a unit on them may have done anything).
        size_t target;
        if (index_set && reader.batched()) {
          machine.vga().write_sequencer_data(mask);
          target = memory.memory_for_mask(mask);
        } else {
          machine.out(platform::kSequencerIndex, 2);  // the map mask
          machine.out(platform::kSequencerData, mask);
          index_set = true;
          target = memory.single_memory();
        }
        const uint16_t written = p == first_plane ? first_written : 0;
        reader.offset = static_cast<uint16_t>(row_start + written);
        (reader.*segment)(static_cast<uint16_t>(geometry.row_bytes - written), target);
      }
    } else {
      (reader.*segment)(geometry.row_bytes, memory.single_memory());
    }
    if (reader.offset >= geometry.frame_bytes) {
      return;
    }
  }
}

}  // namespace

void decode_body(container::MemberStream& stream, platform::Machine& machine,
                 const PictureGeometry& geometry, BodyCoding coding, container::Fatal& fatal) {
  const platform::IoPorts& ports = machine.ports();
  BodyReader reader(
      stream, machine.vga().memory(), fatal,
      !ports.watched(platform::kSequencerIndex) && !ports.watched(platform::kSequencerData));
  if (coding == BodyCoding::kStored) {
    decode_rows(reader, machine, geometry, &BodyReader::copy_segment, false);
  } else {
    decode_rows(reader, machine, geometry, &BodyReader::decode_segment, true);
  }
}

}  // namespace picture
