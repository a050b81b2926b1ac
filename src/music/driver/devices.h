#pragma once
// Output devices. The driver writes each mixed sample to one port:
//  - plain form: the byte goes to the port as it is (a converter on a printer port's data
//    register 378h or 3BCh, any other port), or, for port 42h, the speaker table's pulse
//    width goes to timer channel 2;
//  - SoundBlaster form: wait for the DSP's write status (bit 7 of 22Ch clear), command 10h
//    (direct 8-bit output), wait again, then the byte to 22Ch.
// `Driver::init_device` with port 0 resets the DSP at 220h and keeps the SoundBlaster form when it
// answers AAh; otherwise it falls back to the converter on 378h.

#include <cstdint>

namespace platform {
class Machine;
}

namespace music::driver {

inline constexpr uint16_t kDspReset = 0x226;
inline constexpr uint16_t kDspReadData = 0x22A;
inline constexpr uint16_t kDspWrite = 0x22C;  // command and data; bit 7 of a read = busy
inline constexpr uint8_t kDspReady = 0xAA;
inline constexpr uint8_t kDspDirectOutput = 0x10;
inline constexpr uint8_t kDspSpeakerOn = 0xD1;
inline constexpr uint16_t kLpt1 = 0x378;
inline constexpr uint16_t kSpeakerPort = 0x42;

class OutputDevice {
 public:
  enum class Form : uint8_t { kSoundBlaster, kPlain };

  // `Driver::init_device`. `port` 0 asks for the SoundBlaster.
  void init(platform::Machine& machine, uint16_t port);

  // In `Driver::mixer_interrupt`, before the mix: the DSP command that precedes a sample.
  void begin_sample(platform::Machine& machine) const {
    if (form_ == Form::kSoundBlaster) {
      wait_ready(machine);
      write(machine, kDspDirectOutput);
    }
  }
  // After the mix: the SoundBlaster waits for the DSP again before the byte goes out.
  void before_output(platform::Machine& machine) const {
    if (form_ == Form::kSoundBlaster) {
      wait_ready(machine);
    }
  }
  // What goes to the port for a mixed byte.
  uint8_t output_byte(uint8_t mixed) const;
  // The byte to the device's port.
  void write(platform::Machine& machine, uint8_t value) const;

  Form form() const { return form_; }
  uint16_t port() const { return port_; }

 private:
  void wait_ready(platform::Machine& machine) const;

  Form form_ = Form::kSoundBlaster;  // at load
  uint16_t port_ = kDspWrite;
};

}  // namespace music::driver
