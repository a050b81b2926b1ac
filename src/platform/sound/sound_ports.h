#pragma once
// The interface of sound hardware behind the I/O ports (converters, the SoundBlaster DSP,
// the speaker). The machine forwards every port write and the reads it does not answer
// itself; ports a device does not claim read FFh.

#include <cstdint>
#include <optional>

namespace platform {

class SoundPorts {
 public:
  virtual ~SoundPorts() = default;
  // Returns true when the port belongs to this device.
  virtual bool out(uint16_t port, uint8_t value) = 0;
  virtual std::optional<uint8_t> in(uint16_t port) = 0;
};

}  // namespace platform
