#pragma once
// The real host: an SDL2 window for the emulated screen, the host mouse and keyboard as the
// pointer, the button and the arrow keys, SDL audio for the sound, and the terminal for
// DOS text mode (standard output, keys from standard input). Everything runs on the main
// thread except the audio callback.
//
// SIGINT and SIGTERM (also SIGHUP, SIGQUIT, SIGPIPE), while the host lives, ask the reader
// to end: in graphics mode the next pointer read requests the quit (the reader ends like its
// quit button); a terminal key wait returns -1 (end of input) with the terminal restored. A
// second signal ends the process at once. While a program of a program link runs, such a
// signal or the window's closing ends the program (SIGTERM, SIGKILL 2 s later) and then the
// reader.
//
// Without a display, the first graphics mode ends the process: "vellaxo: cannot open a
// window: <reason>" on standard error and ProcessExit{1}.

#include <memory>

#include "platform/host.h"

namespace platform {

class SdlHost : public Host {
 public:
  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  uint64_t now_us() override;
  void sleep_until_us(uint64_t t_us) override;
  void video_mode_changed(uint8_t mode) override;
  void present(const Frame& frame, bool pointer_visible, int pointer_x, int pointer_y) override;
  void poll_input(InputSink& input, bool idle) override;
  void text_write(std::string_view utf8) override;
  void text_clear(bool home) override;
  int text_read_key() override;
  void error_write(std::string_view utf8) override;
  int run_program(const std::filesystem::path& path) override;
  bool start_audio(uint32_t rate_hz, std::function<void(uint8_t*, size_t)> pull) override;
  void stop_audio() override;

  // Whether the window is open (a graphics mode is set).
  bool window_open() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform
