#pragma once
// The host side of the music: loads the driver member and the module at start-up when a
// device is configured, starts and stops playback, and shuts it down at every ending.

#include <array>
#include <cstdint>

#include "music/driver/driver.h"

namespace platform {
class Machine;
}
namespace container {
class Container;
class Fatal;
}  // namespace container

namespace music {

inline constexpr char kDriverMember[] = "MODUL.DRV";
inline constexpr char kModuleMember[] = "SAXOPHO.STM";
inline constexpr uint16_t kModuleParagraphs = 0x4000;
// Output ports by music device 1..4: converters on LPT1 and LPT2, the SoundBlaster (0), the
// PC speaker.
inline constexpr std::array<uint16_t, 4> kDevicePorts = {0x378, 0x3BC, 0x0000, 0x0042};

class Music {
 public:
  Music(platform::Machine& machine, container::Container& container, container::Fatal& fatal);
  ~Music();

  void init_music(uint8_t music_device, uint8_t speed_value);
  void start_music();
  void stop_music();
  void shut_down_music();  // stops playback before any block is freed
  bool playing() const { return music_playing_ != 0; }

  // Observations for tests and tools.
  driver::Driver& driver() { return driver_; }
  uint16_t driver_block() const { return driver_block_; }
  uint16_t module_block() const { return module_block_; }

 private:
  platform::Machine& machine_;
  container::Container& container_;
  container::Fatal& fatal_;
  uint8_t music_device_ = 0;
  uint8_t music_playing_ = 0;
  uint16_t driver_block_ = 0;
  uint16_t module_block_ = 0;
  driver::Driver driver_;
};

}  // namespace music
