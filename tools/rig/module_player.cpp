#include "tools/rig/module_player.h"

#include <algorithm>

#include "container/directory_reader.h"
#include "platform/timer.h"

namespace rig {

ModulePlayer::ModulePlayer(std::span<const uint8_t> module, uint16_t rate_hz, uint16_t device_port,
                           uint16_t play_count, music::driver::SequencerObserver* observer)
    : machine_(observer) {
  machine_.load(module, rate_hz, device_port, play_count);
}

double ModulePlayer::interrupt_hz() const {
  const uint16_t divisor = machine_.driver().clock().timer_divisor;
  return static_cast<double>(platform::Pit::kInputHz) / (divisor == 0 ? 65536.0 : divisor);
}

uint64_t ModulePlayer::play(uint64_t limit, const Sink& sink) {
  // The sink gets 256 KB at a time: for a file, four times fewer writes than 64 KB took, and
  // less of the kernel's work per byte (measured: some 7 % of vxtool music's CPU).
  std::vector<uint8_t> block(256 * 1024);
  size_t filled = 0;
  machine_.driver().start_playback();
  uint64_t played = 0;
  while (machine_.driver().playing() && played < limit) {
    // Up to and including the sample after which the next tick runs, so that a stop is seen
    // on the sample it happens; a countdown of 0 counts 65,536.
    const uint16_t countdown = machine_.driver().sequencer().state().samples_to_tick;
    const size_t n = std::min<uint64_t>(
        {countdown == 0 ? uint64_t{65536} : countdown, limit - played, block.size() - filled});
    machine_.driver().render(block.data() + filled, n);
    filled += n;
    played += n;
    if (filled == block.size()) {
      if (sink) {
        sink(block.data(), filled);
      }
      filled = 0;
    }
  }
  if (sink && filled > 0) {
    sink(block.data(), filled);
  }
  song_ended_ = !machine_.driver().playing();
  machine_.driver().stop_playback();
  return played;
}

uint64_t ModulePlayer::samples_until_stop(uint64_t limit) {
  uint64_t samples = play(limit, nullptr);
  if (samples < limit) {
    // The driver stops as it reads the song's last row: that row still counts.
    samples += music::driver::kTicksPerRow * machine_.driver().sequencer().state().samples_per_tick;
  }
  return samples;
}

std::optional<std::vector<uint8_t>> module_as_loaded(std::span<const uint8_t> file) {
  const container::Directory directory = container::read_directory(file);
  const container::DirectoryEntry* entry = directory.find(music::kModuleMember);
  if (entry == nullptr || entry->offset > file.size()) {
    return std::nullopt;
  }
  const size_t end =
      std::min<size_t>(file.size(), size_t{entry->offset} + music::driver::kMaxModuleBytes);
  return std::vector<uint8_t>(file.begin() + entry->offset, file.begin() + end);
}

bool read_module_as_loaded(const os::RegularFile& file, std::optional<std::vector<uint8_t>>& module,
                           std::string* reason) {
  // The directory lies behind the DOS image, within the first 64 KB but for its last
  // entries: the walk is made on the first bytes of the file, read further until it meets
  // the terminator or the file's end, where it gives what it gives on the whole file.
  std::vector<uint8_t> head;
  container::Directory directory;
  for (size_t want = 0x10000 + 0x1000;; want *= 2) {
    if (!file.read_at(0, static_cast<size_t>(std::min<uint64_t>(want, file.size())), head,
                      reason)) {
      return false;
    }
    directory = container::read_directory(head);
    if (directory.terminated() || head.size() < want) {
      break;
    }
  }
  const container::DirectoryEntry* entry = directory.find(music::kModuleMember);
  if (entry == nullptr || entry->offset > file.size()) {
    module.reset();
    return true;
  }
  std::vector<uint8_t> bytes;
  if (!file.read_at(entry->offset, music::driver::kMaxModuleBytes, bytes, reason)) {
    return false;
  }
  module = std::move(bytes);
  return true;
}

}  // namespace rig
