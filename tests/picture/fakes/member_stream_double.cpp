// TEST DOUBLE, only linked while this branch lacks the container's own member stream
// source. Follows the stream's contract closely enough for the picture tests: a 16 KB
// buffer refilled by one read, a tag search that backs up m bytes (re-reading from the file
// when the failed attempt began in the previous fill), and message 1 at the file's end.

#include "container/member_stream.h"

#include "platform/machine.h"

namespace container {

MemberStream::MemberStream(platform::Machine& machine, Container& container, Fatal& fatal)
    : machine_(machine), container_(container), fatal_(fatal) {}

void MemberStream::open(std::string_view name) {
  handle_ = container_.find_member(name).handle;
  fill_start_ = machine_.dos().files().seek(handle_, 0, 1).position;
  refill();
}

void MemberStream::refill() {
  auto& files = machine_.dos().files();
  fill_start_ = files.seek(handle_, 0, 1).position;
  const auto r = files.read(handle_, buffer_.data(), kBufferSize);
  if (!r.ok()) {
    fatal_.exit_with_message(kMsgFileError);
  }
  fill_count_ = r.value;
  position_ = 0;
}

bool MemberStream::past_end() const {
  return position_ > fill_count_;
}

uint8_t MemberStream::next_byte() {
  const uint8_t b = buffer_[position_];
  if (++position_ == kBufferSize) {
    refill();
  }
  return b;
}

uint16_t MemberStream::next_word() {
  const uint8_t high = next_byte();
  return static_cast<uint16_t>((high << 8) | next_byte());
}

void MemberStream::find_tag(std::string_view tag) {
  for (;;) {
    if (past_end()) {
      fatal_.exit_with_message(kMsgFileError);
    }
    uint16_t m = 0;
    while (m < 4 && next_byte() == static_cast<uint8_t>(tag[m])) {
      ++m;
    }
    if (m == 4) {
      next_word();
      next_word();
      return;
    }
    if (m == 0) {
      continue;
    }
    if (position_ >= m) {
      position_ = static_cast<uint16_t>(position_ - m);
    } else {
      machine_.dos().files().seek(handle_, static_cast<int32_t>(fill_start_ + position_ - m), 0);
      refill();
    }
  }
}

}  // namespace container
