#include "music/music.h"

#include "container/container.h"
#include "platform/machine.h"

namespace music {

Music::Music(platform::Machine& machine, container::Container& container, container::Fatal& fatal)
    : machine_(machine), container_(container), fatal_(fatal), driver_(machine) {}

Music::~Music() = default;

void Music::init_music(uint8_t music_device, uint8_t speed_value) {
  music_device_ = music_device;
  if (music_device_ == 0) {
    return;
  }
  // The driver is built in; its member is still loaded, as a presence check, and kept.
  driver_block_ = container_.load_member(kDriverMember);

  const auto block = machine_.dos().memory().allocate(kModuleParagraphs);
  if (!block.ok()) {
    fatal_.fail(container::kMsgNoMemory,
                "the music's module block does not fit in the free memory");
  }
  module_block_ = block.segment;

  // Reads run on past the member into whatever follows it; the results are not checked.
  const container::Container::Member member = container_.find_member(kModuleMember);
  // Reads of FFF0h bytes at segments FFFh apart join without gaps.
  for (uint32_t k = 0; k < driver::kModuleReads; ++k) {
    const auto segment = static_cast<uint16_t>(module_block_ + k * (driver::kModuleReadBytes >> 4));
    machine_.dos().files().read(member.handle, machine_.memory(), segment, 0,
                                driver::kModuleReadBytes);
  }
  container_.file_close(member.handle);

  // A device number past the table (a damaged configuration) takes the converter on LPT1.
  const uint16_t port =
      music_device_ <= kDevicePorts.size() ? kDevicePorts[music_device_ - 1u] : kDevicePorts[0];
  driver_.call({.ax = port, .bx = driver::kInitDevice});
  driver_.call({.bx = driver::kLoadModule, .cx = 0, .di = 0, .es = module_block_});
  driver_.call({.ax = static_cast<uint16_t>(speed_value * 100), .bx = driver::kSetRate});
}

void Music::start_music() {
  if (music_device_ == 0) {
    return;
  }
  driver_.call({.bx = driver::kStartPlayback});
  music_playing_ = 1;
}

void Music::stop_music() {
  if (music_device_ == 0) {
    return;
  }
  driver_.call({.bx = driver::kStopPlayback});
  music_playing_ = 0;
}

void Music::shut_down_music() {
  if (music_device_ == 0) {
    return;
  }
  if (music_playing_ != 0) {
    driver_.call({.bx = driver::kStopPlayback});  // the flag itself stays
  }
  if (driver_block_ != 0) {
    container_.free_block(driver_block_);
  }
  if (module_block_ != 0) {
    container_.free_block(module_block_);
  }
}

}  // namespace music
