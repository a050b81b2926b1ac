#pragma once
// The host side of the music: loads the driver member and the module at start-up when a
// device is configured, starts and stops playback, and shuts it down at every ending.

#include <cstdint>

namespace platform {
class Machine;
}
namespace container {
class Container;
class Fatal;
}

namespace music {

class Music {
 public:
  Music(platform::Machine& machine, container::Container& container, container::Fatal& fatal);
  ~Music();

  void init_music(uint8_t music_device, uint8_t speed_value);
  void start_music();
  void stop_music();
  void shut_down_music();  // stops playback before any block is freed
  bool playing() const { return music_playing_ != 0; }  // MusicPlaying

 private:
  platform::Machine& machine_;
  container::Container& container_;
  container::Fatal& fatal_;
  uint8_t music_device_ = 0;
  uint8_t music_playing_ = 0;
  uint16_t driver_block_ = 0;
  uint16_t module_block_ = 0;
};

}  // namespace music
