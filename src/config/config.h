#pragma once
// The three-byte configuration file "Vx.Cfg" (scheme, music device, speed value) and the
// first-run dialog on the text screen that creates it.

#include <array>
#include <cstdint>

namespace platform {
class Machine;
}
namespace container {
class Container;
}

namespace config {

inline constexpr char kConfigFile[] = "Vx.Cfg";
inline constexpr std::array<uint8_t, 9> kSpeedTable = {50, 70, 90, 120, 140, 160, 180, 200, 220};

// What `shell::Reader::start_up` reads from the file after the screen resources. `handle`
// 0: the file could not be opened for reading and writing, or held fewer than three bytes,
// so nothing will be written back.
struct Settings {
  uint16_t handle = 0;
  uint8_t scheme_index = 0;
  uint8_t music_device = 0;
  uint8_t speed_value = 0;
};

class Config {
 public:
  Config(platform::Machine& machine, container::Container& container);

  // Returns when the file exists or has just been created and filled; ends the process
  // itself on a create or write failure ("File create error.", status 0 like every ending,
  // no file left), or when the terminal's input ends before both answers (status 1, no
  // file left). The file appears whole, when both answers are in.
  void first_run_setup();
  // Waits for a digit key 0..n, echoes it and returns its value.
  uint8_t read_digit(uint8_t n);
  // Opens the file for reading and writing, keeps it open and reads its three bytes. A file
  // shorter than three bytes gives 0 for the missing values and is closed again (handle 0:
  // it is left as it is); a file that cannot be opened for reading and writing gives
  // handle 0 and all values 0.
  Settings open_settings();

 private:
  // The keyboard's input ended before the dialog was answered: removes the half-made file,
  // says so on standard error and ends with status 1.
  [[noreturn]] void abandon_setup();
  // One byte of the setup; a failed write ends as a failed create.
  void write_setup_byte(uint8_t value);
  [[noreturn]] void fail_create();
  // Adds the bytes the read delivered (0 or 1) to `delivered`.
  uint8_t read_setting_byte(uint16_t handle, uint16_t& delivered);

  platform::Machine& machine_;
  container::Container& container_;
  uint16_t setup_handle_ = 0;
};

}  // namespace config
