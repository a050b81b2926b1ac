#include "picture/body_decoder.h"

#include <array>

#include "container/fatal.h"
#include "container/member_stream.h"
#include "platform/machine.h"

namespace picture {
namespace {

// One body in progress: the stream, display memory and the 16-bit write offset.
class BodyReader {
 public:
  BodyReader(container::MemberStream& stream, platform::VgaMemory& memory, container::Fatal& fatal)
      : stream_(stream), memory_(memory), fatal_(fatal) {}

  uint16_t offset = 0;

  // ByteRun1 until at least `row_bytes` bytes have been written since the segment began.
  // A run is not cut at the row's end: an overshoot lands in the following memory.
  void decode_segment(uint16_t row_bytes) {
    uint32_t written = 0;
    while (written < row_bytes) {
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
        continue;  // 80h: no operation
      }
      offset = static_cast<uint16_t>(offset + count);
      written += count;
    }
  }

 private:
  uint8_t next() {
    if (const uint8_t* p = stream_.take_inline(1)) {
      return *p;
    }
    // The slow path: the buffer's last byte (and its refill) or bytes past the last fill.
    const uint8_t b = stream_.next_byte();
    if (stream_.past_end()) {
      fatal_.exit_with_message(container::kMsgFileError);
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
                 const PictureGeometry& geometry, container::Fatal& fatal) {
  BodyReader reader(stream, machine.vga().memory(), fatal);
  const bool planar = geometry.planes != 8;
  for (;;) {
    const uint16_t row_start = reader.offset;
    if (planar) {
      for (uint8_t p = 0; p < 4; ++p) {
        machine.out(0x3C4, 2);  // sequencer map mask
        machine.out(0x3C5, static_cast<uint8_t>(1u << p));
        reader.offset = row_start;
        reader.decode_segment(geometry.row_bytes);
      }
    } else {
      reader.decode_segment(geometry.row_bytes);
    }
    // The next row starts where the last segment ended.
    if (reader.offset >= geometry.frame_bytes) {
      return;
    }
  }
}

}  // namespace picture
