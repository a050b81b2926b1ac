#include "container/member_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/machine.h"

namespace container {

MemberStream::MemberStream(platform::Machine& machine, Container& container, Fatal& fatal)
    : machine_(machine), container_(container), fatal_(fatal) {}

void MemberStream::open(std::string_view name) {
  // The member's size is not used: the stream has no end of its own.
  handle_ = container_.find_member(name).handle;
  name_ = member_name(name);
  past_end_ = false;
  refill();
  member_start_ = fill_start_;
}

void MemberStream::refill() {
  platform::DosFiles& files = machine_.dos().files();
  // Where this fill starts in the file, so that a tag search can go back into it later.
  fill_start_ = files.seek(handle_, 0, 1).position;
  // One read call for the whole buffer. The count is kept only to tell stale bytes from the
  // file's own; a short fill leaves the rest of the buffer as it was.
  position_ = 0;
  if (auto in_place = files.read_in_place(handle_, kBufferSize)) {
    held_ = std::move(in_place->owner);
    data_ = in_place->bytes;
    fill_count_ = kBufferSize;
    return;
  }
  if (data_ != buffer_.data()) {  // a short fill leaves the rest of the last fill's bytes
    std::memcpy(buffer_.data(), data_, kBufferSize);
    data_ = buffer_.data();
    held_.reset();
  }
  const platform::DosFiles::Result read = files.read(handle_, buffer_.data(), kBufferSize);
  if (!read.ok()) {
    fatal_.fail(kMsgFileError, "member " + name_ + " cannot be read");
  }
  fill_count_ = read.value;
}

uint8_t MemberStream::next_byte() {
  if (position_ >= fill_count_) {
    past_end_ = true;
  }
  const uint8_t b = data_[position_];
  if (++position_ == kBufferSize) {
    refill();
  }
  return b;
}

uint16_t MemberStream::next_word() {
  const uint8_t high = next_byte();
  const uint8_t low = next_byte();
  return static_cast<uint16_t>((high << 8) | low);
}

void MemberStream::find_tag(std::string_view tag) {
  auto tag_byte = [&](size_t k) -> uint8_t {
    return k < tag.size() ? static_cast<uint8_t>(tag[k]) : 0;
  };
  const std::array<uint8_t, 4> wanted = {tag_byte(0), tag_byte(1), tag_byte(2), tag_byte(3)};
  for (;;) {
    // The attempts that read only bytes of this fill before the buffer's last one neither
    // refill nor meet the fill's end: searched at once, they leave the stream where the
    // byte-by-byte attempts below would, one byte behind the last failed start.
    const uint32_t safe_end = std::min<uint32_t>(fill_count_, kBufferSize - 1u);
    if (position_ + 4u <= safe_end) {
      const uint8_t* from = data_ + position_;
      const uint8_t* const end = data_ + safe_end;
      const uint8_t* found = nullptr;
      while ((from = static_cast<const uint8_t*>(std::memchr(from, wanted[0], end - from - 3))) !=
             nullptr) {
        if (std::memcmp(from, wanted.data(), 4) == 0) {
          found = from;
          break;
        }
        ++from;
        if (end - from < 4) {
          break;
        }
      }
      if (found != nullptr) {
        position_ = static_cast<uint16_t>(found - data_ + 4);
        next_word();  // the chunk length, not used
        next_word();
        return;
      }
      position_ = static_cast<uint16_t>(safe_end - 3u);
    }
    uint16_t matched = 0;
    for (; matched < 4; ++matched) {
      // Every byte from here on would be stale: the tag is not in the rest of the file.
      if (position_ >= fill_count_) {
        const uint32_t end = machine_.dos().files().seek(handle_, 0, 2).position;
        fatal_.fail(kMsgFileError, "member " + name_ + " has no " + std::string(tag.substr(0, 4)) +
                                       " chunk before the container's end at byte " +
                                       std::to_string(end));
      }
      if (next_byte() != tag_byte(matched)) {
        break;
      }
    }
    if (matched == 4) {
      // The chunk length, not used.
      next_word();
      next_word();
      return;
    }
    if (matched == 0) {
      continue;  // the mismatching byte stays consumed
    }
    // Meant: back up only the bytes matched, so the next attempt starts one byte after the
    // failed attempt's first byte and no occurrence is skipped.
    if (position_ >= matched) {
      position_ = static_cast<uint16_t>(position_ - matched);
    } else {
      // The failed attempt began in the previous fill: read again from that byte on.
      container_.file_seek(handle_, fill_start_ + position_ - matched);
      refill();
    }
  }
}

}  // namespace container
