#pragma once
// The reader's driver on a headless machine of its own, set up as the reader sets itself up:
// the program keeps its 64 KB and the module's block (kModuleParagraphs) lies behind it, where
// the reader's InitMusic puts it. Nothing is loaded yet: what is to be set on the machine, its
// host or the driver before a module comes (a sound card without a SoundBlaster, a host
// without audio, a tap on the ports) is set first, then load() places the module and runs
// InitDevice, LoadModule and SetRate. rig::ModulePlayer plays a module on one of these.

#include <cstdint>
#include <span>

#include "hosts/headless/headless_host.h"
#include "music/driver/driver.h"
#include "music/music.h"
#include "platform/machine.h"

namespace rig {

class DriverMachine {
 public:
  // `observer`, when given, is told what the sequencer meets out of range.
  explicit DriverMachine(music::driver::SequencerObserver* observer = nullptr);
  DriverMachine(const DriverMachine&) = delete;
  DriverMachine& operator=(const DriverMachine&) = delete;

  platform::Machine& machine() { return machine_; }
  // The machine's host: where the reader's audio path pulls samples from.
  hosts::HeadlessHost& host() { return host_; }
  music::driver::Driver& driver() { return driver_; }
  const music::driver::Driver& driver() const { return driver_; }
  // The segment of the module's block, 0 when the machine had no room for it.
  uint16_t module_segment() const { return module_segment_; }

  // Places the module as the reader places it (at most what its four reads of FFF0h bytes
  // take) at the start of the module's block, then InitDevice, LoadModule and SetRate.
  // `play_count` as LoadModule takes it: 0 repeats the song for ever.
  void load(std::span<const uint8_t> module, uint16_t rate_hz,
            uint16_t device_port = music::kDevicePorts[0], uint16_t play_count = 0);

 private:
  hosts::HeadlessHost host_;
  platform::Machine machine_;
  music::driver::Driver driver_;
  uint16_t module_segment_ = 0;
};

}  // namespace rig
