#pragma once
// The reader's driver on a machine of its own (rig::DriverMachine), playing one module: the
// module placed as the reader places it (at most what its four reads of FFF0h bytes take, in a
// block of its own behind the program's 64 KB), then InitDevice, LoadModule and SetRate. Every tool
// that plays, measures or converts a module plays it here: vxtool music and import, the issue
// walk's one pass (rig::IssueWalk::module_pass, which vxtool check reads), the export's song and
// the benches.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "hosts/headless/headless_host.h"
#include "music/driver/driver.h"
#include "music/music.h"
#include "os/regular_file.h"
#include "tools/rig/driver_machine.h"

namespace rig {

class ModulePlayer {
 public:
  // `play_count` as LoadModule takes it: 0 repeats the song for ever. `observer`, when given,
  // is told what the sequencer meets out of range.
  ModulePlayer(std::span<const uint8_t> module, uint16_t rate_hz,
               uint16_t device_port = music::kDevicePorts[0], uint16_t play_count = 0,
               music::driver::SequencerObserver* observer = nullptr);
  ModulePlayer(const ModulePlayer&) = delete;
  ModulePlayer& operator=(const ModulePlayer&) = delete;

  music::driver::Driver& driver() { return machine_.driver(); }
  // The machine's host: where the reader's audio path pulls samples from.
  hosts::HeadlessHost& host() { return machine_.host(); }
  // Interrupts a second: 1,193,182 / the timer divisor, unrounded.
  double interrupt_hz() const;

  // Plays from the song's start until its play count runs out or `limit` samples have been
  // played, handing the samples on as they come; returns how many were played.
  using Sink = std::function<void(const uint8_t* samples, size_t count)>;
  uint64_t play(uint64_t limit, const Sink& sink);
  // Whether the last play() ended because the play count ran out, not at the limit.
  bool song_ended() const { return song_ended_; }

  // The samples one pass takes, without keeping them: those played until the play count ran
  // out, and the last row, which the driver reads as it stops (at most about `limit`).
  uint64_t samples_until_stop(uint64_t limit);

 private:
  DriverMachine machine_;
  bool song_ended_ = false;
};

// The module as the reader loads it from a container file's bytes: from the member's first
// byte, kMaxModuleBytes or up to the end of the file, running on past the member's end into
// whatever the container holds behind it. Empty when the member starts at or past the end
// of the file (the reads find nothing); nothing when the directory has no such member.
std::optional<std::vector<uint8_t>> module_as_loaded(std::span<const uint8_t> container_file);

// The same from a container file open on disk, reading only its header, its directory and
// the module's bytes, not the whole file. False with `reason` set on a read error; else
// `module` is set as module_as_loaded would give it.
bool read_module_as_loaded(const os::RegularFile& file, std::optional<std::vector<uint8_t>>& module,
                           std::string* reason);

}  // namespace rig
