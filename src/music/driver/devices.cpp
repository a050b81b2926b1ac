#include "music/driver/devices.h"

#include "music/driver/mixer.h"
#include "platform/machine.h"

namespace music::driver {
namespace {

constexpr int kResetReads = 100;
// A DSP that stops answering would hold the interrupt for ever; the wait gives up after
// this many status reads and writes anyway.
constexpr int kStatusReads = 65536;

}  // namespace

void OutputDevice::init(platform::Machine& machine, uint16_t port) {
  if (port == 0) {
    machine.out(kDspReset, 1);
    // The 100-turn delay loop between the two writes takes no emulated time.
    machine.out(kDspReset, 0);
    for (int i = 0; i < kResetReads; ++i) {
      if (machine.in(kDspReadData) == kDspReady) {
        machine.out(kDspWrite, kDspSpeakerOn);
        return;  // meant: an earlier switch to the plain form is not undone
      }
    }
    port = kLpt1;
  }
  form_ = Form::kPlain;
  port_ = port;
}

uint8_t OutputDevice::output_byte(uint8_t mixed) const {
  return port_ == kSpeakerPort ? kSpeakerTable[mixed] : mixed;
}

void OutputDevice::write(platform::Machine& machine, uint8_t value) const {
  machine.out(port_, value);
}

void OutputDevice::wait_ready(platform::Machine& machine) const {
  for (int i = 0; i < kStatusReads; ++i) {
    if ((machine.in(kDspWrite)&0x80) == 0) {
      return;
    }
  }
}

}  // namespace music::driver
