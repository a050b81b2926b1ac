#pragma once
// A sequential reader over one member through a fixed 16 KB buffer: bytes, big-endian
// words, and a byte-by-byte search for a four-byte tag. It has no end: past the member's
// last byte it delivers whatever follows in the container file.

#include <array>
#include <cstdint>
#include <string_view>

#include "container/container.h"

namespace container {

class MemberStream {
 public:
  static constexpr uint16_t kBufferSize = 16384;

  MemberStream(platform::Machine& machine, Container& container, Fatal& fatal);

  // Opens the member (message 1 when missing) and fills the buffer.
  void open(std::string_view name);
  uint8_t next_byte();
  uint16_t next_word();  // first byte the more significant
  // Leaves the stream 4 bytes behind the next occurrence of the 4-byte tag (the IFF chunk
  // length is skipped). Ends the program with message 1 when the container ends first.
  void find_tag(std::string_view tag);
  // True when the stream stands beyond the end of the container file: it has handed out a
  // byte that the last refill did not deliver (stale buffer contents). Decoders that read
  // until their data is complete check it after each next_byte call outside the fast path
  // below, so that a member cut short ends as a file error instead of decoding stale bytes.
  bool past_end() const;
  // The fast path of next_byte for decoders: `count` bytes of the current fill at once,
  // or nullptr when they would reach the buffer's last byte or the end of what the last
  // refill delivered (the caller then goes byte by byte through next_byte).
  const uint8_t* take_inline(uint16_t count) {
    if (static_cast<uint32_t>(position_) + count < fill_count_) {
      const uint8_t* p = buffer_.data() + position_;
      position_ = static_cast<uint16_t>(position_ + count);
      return p;
    }
    return nullptr;
  }
  // The container handle; the stream's user closes it when done.
  uint16_t handle() const { return handle_; }

 private:
  void refill();

  platform::Machine& machine_;
  Container& container_;
  Fatal& fatal_;
  std::array<uint8_t, kBufferSize> buffer_{};
  uint16_t position_ = 0;
  uint16_t handle_ = 0;
  uint32_t fill_start_ = 0;   // file offset of the buffer's first byte
  uint16_t fill_count_ = 0;   // bytes the last refill delivered
};

}  // namespace container
