#pragma once
// The BIOS keyboard as it lives in the BIOS data area of the memory image:
//   0040:0017  shift flags (bit 0 right Shift, bit 1 left Shift)
//   0040:001A  head: offset of the oldest waiting key
//   0040:001C  tail: offset of the next free entry
//   0040:001E..003D  the ring of 16 two-byte entries (low byte character code, high byte
//                    scan code); head = tail means empty, so 15 keys fit.
// The host plays the keyboard interrupt: it adds keys at the tail and sets the flags. The
// program reads the data area directly and waits for keys through INT 16h function 00h.

#include <cstdint>
#include <optional>

namespace platform {

class RealMemory;
class Host;

class BiosKeyboard {
 public:
  static constexpr uint16_t kBiosSegment = 0x0040;
  static constexpr uint16_t kFlags = 0x17;
  static constexpr uint16_t kHead = 0x1A;
  static constexpr uint16_t kTail = 0x1C;
  static constexpr uint16_t kRingStart = 0x1E;
  static constexpr uint16_t kRingEnd = 0x3E;  // one past the last entry

  BiosKeyboard(RealMemory& memory, Host& host);

  // Host side: the keyboard interrupt. A key that finds the ring full is dropped.
  void host_key(uint8_t scan_code, uint8_t character);
  void host_set_shift(bool left, bool right);

  // INT 16h function 00h: the oldest waiting key as (scan << 8) | character; when none
  // waits, the next key typed at the terminal. Nothing when the terminal's input has ended.
  std::optional<uint16_t> wait_key();

 private:
  RealMemory& memory_;
  Host& host_;
};

}  // namespace platform
