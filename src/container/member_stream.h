#pragma once
// A sequential reader over one member through a fixed 16 KB buffer: bytes, big-endian
// words, and a byte-by-byte search for a four-byte tag. It has no end: past the member's
// last byte it delivers whatever follows in the container file, and past the end of the
// file whatever the buffer held before (a refill at the end delivers fewer bytes, or none,
// and the rest of the buffer keeps its old bytes).
//
// End of the container file: `next_byte` and `next_word` never stop; the stream only
// records it (`past_end`, `at_end`) so that its user can end a picture whose data runs out
// with kMsgFileError. `find_tag` alone stops: a search that reaches the end of the file's bytes
// ends the program with kMsgFileError instead of searching stale buffer bytes for ever.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "container/container.h"

namespace container {

class MemberStream {
 public:
  static constexpr uint16_t kBufferSize = 16384;

  MemberStream(platform::Machine& machine, Container& container, Fatal& fatal);
  MemberStream(const MemberStream&) = delete;  // data_ may point into buffer_
  MemberStream& operator=(const MemberStream&) = delete;

  // Opens the member (kMsgFileError when missing) and fills the buffer. A stream already open
  // starts over with a new handle; the old handle is not closed.
  void open(std::string_view name);
  // The byte at the position; refills after the buffer's last byte (kMsgFileError when DOS
  // reports a failed read).
  uint8_t next_byte();
  uint16_t next_word();  // first byte the more significant; the two may span a refill
  // Leaves the stream 4 bytes behind the next occurrence of the tag's first four bytes (the
  // IFF chunk length is skipped unread). Ends the program with kMsgFileError when the search
  // reaches the end of the container file's bytes without finding it.
  void find_tag(std::string_view tag);
  // The fast path of next_byte for decoders: `count` bytes of the current fill at once,
  // or nullptr when they would reach the buffer's last byte or the end of what the last
  // refill delivered (the caller then goes byte by byte through next_byte).
  const uint8_t* take_inline(uint16_t count) {
    if (static_cast<uint32_t>(position_) + count < fill_count_) {
      const uint8_t* p = data_ + position_;
      position_ = static_cast<uint16_t>(position_ + count);
      return p;
    }
    return nullptr;
  }
  // The same fast path for decoders that read many bytes: the bytes of the current fill
  // that take_inline could hand out (up to, not including, the buffer's last byte and the
  // end of what the last refill delivered); `skip_inline` then moves past the ones used.
  std::span<const uint8_t> inline_bytes() const {
    if (static_cast<uint32_t>(position_) + 1 >= fill_count_) {
      return {};
    }
    return {data_ + position_, static_cast<size_t>(fill_count_ - position_ - 1)};
  }
  void skip_inline(uint16_t count) { position_ = static_cast<uint16_t>(position_ + count); }
  // The container handle; the stream's user closes it when done.
  uint16_t handle() const { return handle_; }
  // The member opened last, as a fatal condition's cause names it.
  const std::string& name() const { return name_; }

  // True when the last refill delivered no byte at all: the stream stands at (or past) the
  // end of the container file and every byte it hands out now is stale.
  bool at_end() const { return fill_count_ == 0; }
  // True when, since `open`, the stream has handed out at least one byte that does not come
  // from the container file (a stale buffer byte past the end of the file). This is the
  // test for "the member's data ended early"; it stays set until the next `open`.
  bool past_end() const { return past_end_; }
  // Bytes the last refill delivered (0 to 16,384) and the file offset of the fill's first
  // byte; for tests and diagnostics.
  uint16_t fill_count() const { return fill_count_; }
  uint32_t fill_start() const { return fill_start_; }
  uint16_t position() const { return position_; }
  // Where the next byte lies in the member: bytes from the member's first (past its end too).
  uint32_t offset() const { return fill_start_ + position_ - member_start_; }

 private:
  void refill();

  platform::Machine& machine_;
  Container& container_;
  Fatal& fatal_;
  std::array<uint8_t, kBufferSize> buffer_{};
  // The buffer's bytes: buffer_, or a whole fill that the DOS file service's copy of the
  // container held, handed out in place (held_ keeps it alive) instead of copied in.
  const uint8_t* data_ = buffer_.data();
  std::shared_ptr<const uint8_t[]> held_;
  uint16_t position_ = 0;
  uint16_t handle_ = 0;
  std::string name_;
  uint32_t fill_start_ = 0;    // file offset of the buffer's first byte
  uint32_t member_start_ = 0;  // file offset of the member's first byte
  uint16_t fill_count_ = 0;    // bytes the last refill delivered
  bool past_end_ = false;
};

}  // namespace container
