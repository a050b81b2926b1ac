#include "platform/timer.h"

#include "platform/io_ports.h"

namespace platform {

void Pit::write_control(uint8_t value) {
  const int channel = value >> 6;
  if (channel > 2) {
    return;  // read-back command: not used by the program
  }
  Channel& c = channels_[static_cast<size_t>(channel)];
  const uint8_t access = (value >> 4) & 3;
  if (access == 0) {
    return;  // counter latch: nothing to emulate
  }
  c.access = access;
  c.mode = (value >> 1) & 7;
  c.low_pending = false;
}

void Pit::write_counter(int channel, uint8_t value) {
  if (channel < 0 || channel > 2) {
    return;
  }
  Channel& c = channels_[static_cast<size_t>(channel)];
  switch (c.access) {
    case 1:
      c.reload = value;
      ++c.writes;
      break;
    case 2:
      c.reload = static_cast<uint16_t>(value << 8);
      ++c.writes;
      break;
    default:
      if (!c.low_pending) {
        c.reload = static_cast<uint16_t>((c.reload & 0xFF00) | value);
        c.low_pending = true;
      } else {
        c.reload = static_cast<uint16_t>((c.reload & 0x00FF) | (value << 8));
        c.low_pending = false;
        ++c.writes;
      }
      break;
  }
}

uint32_t Pit::divisor(int channel) const {
  const uint16_t r = channels_[static_cast<size_t>(channel)].reload;
  return r == 0 ? 65536u : r;
}

void Pit::register_ports(IoPorts& ports) {
  for (int channel = 0; channel < 3; ++channel) {
    ports.on_write(static_cast<uint16_t>(0x40 + channel),
                   [this, channel](uint8_t v) { write_counter(channel, v); });
  }
  ports.on_write(0x43, [this](uint8_t v) { write_control(v); });
}

}  // namespace platform
