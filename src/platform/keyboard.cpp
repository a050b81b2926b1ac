#include "platform/keyboard.h"

#include "platform/host.h"
#include "platform/real_memory.h"

namespace platform {

BiosKeyboard::BiosKeyboard(RealMemory& memory, Host& host) : memory_(memory), host_(host) {
  memory_.write16(kBiosSegment, kHead, kRingStart);
  memory_.write16(kBiosSegment, kTail, kRingStart);
  memory_.write16(kBiosSegment, 0x80, kRingStart);  // ring start and end, as the BIOS keeps them
  memory_.write16(kBiosSegment, 0x82, kRingEnd);
}

void BiosKeyboard::host_key(uint8_t scan_code, uint8_t character) {
  const uint16_t head = memory_.read16(kBiosSegment, kHead);
  const uint16_t tail = memory_.read16(kBiosSegment, kTail);
  uint16_t next = static_cast<uint16_t>(tail + 2);
  if (next >= kRingEnd) {
    next = kRingStart;
  }
  if (next == head) {
    return;  // full
  }
  memory_.write16(kBiosSegment, tail, static_cast<uint16_t>((scan_code << 8) | character));
  memory_.write16(kBiosSegment, kTail, next);
}

void BiosKeyboard::host_set_shift(bool left, bool right) {
  uint8_t flags = memory_.read8(kBiosSegment, kFlags);
  flags = static_cast<uint8_t>((flags & ~0x03) | (left ? 0x02 : 0) | (right ? 0x01 : 0));
  memory_.write8(kBiosSegment, kFlags, flags);
}

std::optional<uint16_t> BiosKeyboard::wait_key() {
  const uint16_t head = memory_.read16(kBiosSegment, kHead);
  const uint16_t tail = memory_.read16(kBiosSegment, kTail);
  if (head != tail && head >= kRingStart && head < kRingEnd) {
    const uint16_t key = memory_.read16(kBiosSegment, head);
    uint16_t next = static_cast<uint16_t>(head + 2);
    if (next >= kRingEnd) {
      next = kRingStart;
    }
    memory_.write16(kBiosSegment, kHead, next);
    return key;
  }
  const int c = host_.text_read_key();
  if (c < 0) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(c & 0xFF);
}

}  // namespace platform
