#pragma once
// The programmable interval timer (ports 40h-43h), the speaker gate at port 61h, the
// interrupt controller's end-of-interrupt port 20h and the INT 08h vector.
//
// The PIT counts at 1,193,182 Hz. Channel 0 drives INT 08h at 1,193,182 / divisor Hz
// (divisor 0 means 65,536: the standard 18.2 Hz); channel 2 drives the speaker. A control
// byte on 43h selects a channel (bits 7-6), its access (bits 5-4: 1 low byte, 2 high byte,
// 3 low then high) and its mode (bits 3-1); counter bytes then go to 40h..42h.

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform {

// A handler in the interrupt vector table. The emulated CPU runs `fn(context)` for the
// interrupt. Two vectors are equal when they name the same handler.
struct InterruptVector {
  void (*fn)(void* context) = nullptr;
  void* context = nullptr;
  bool operator==(const InterruptVector&) const = default;
};

class IoPorts;

class Pit {
 public:
  static constexpr uint32_t kInputHz = 1193182;

  // Counters 40h-42h and the control port 43h.
  void register_ports(IoPorts& ports);

  void write_control(uint8_t value);
  void write_counter(int channel, uint8_t value);

  // Divisor as the channel counts it: 1..65536 (a programmed 0 counts 65,536).
  uint32_t divisor(int channel) const;
  uint8_t mode(int channel) const { return channels_[static_cast<size_t>(channel)].mode; }
  uint8_t access(int channel) const { return channels_[static_cast<size_t>(channel)].access; }
  // Bumped each time a channel's counter is fully written; lets observers see reloads.
  uint32_t writes(int channel) const { return channels_[static_cast<size_t>(channel)].writes; }
  // The last value written to channel 2's counter (the speaker's pulse width in mode 0).
  uint16_t last_count(int channel) const { return channels_[static_cast<size_t>(channel)].reload; }

 private:
  struct Channel {
    uint16_t reload = 0;  // 0 = 65,536
    uint8_t access = 3;
    uint8_t mode = 3;
    bool low_pending = false;  // access 3: the low byte has been written, the high is due
    uint32_t writes = 0;
  };
  std::array<Channel, 3> channels_{};
};

}  // namespace platform
