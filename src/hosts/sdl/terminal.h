#pragma once
// DOS text mode on the host is the terminal: text goes to standard output, keys come from
// standard input. A terminal is read one key at a time, without Enter and without echo
// (canonical mode and echo off, signals kept so Ctrl+C still interrupts); its settings are
// changed only while one key is awaited and are put back after it, and at the latest when
// this object goes. Ctrl+Z during a key wait stops the process with the settings put back
// and sets them again when it continues. Input that is not a terminal is read byte by byte.

#include <signal.h>
#include <termios.h>

#include <string>
#include <string_view>

#include "os/write_all.h"

namespace hosts {

class Terminal {
 public:
  Terminal() = default;
  ~Terminal() { restore(); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Writes all bytes to standard output, unbuffered.
  void write(std::string_view bytes);
  // At the end of a run: a line left open on a terminal (the goodbye message has no line
  // end of its own) is ended, so that the shell's prompt starts on a line of its own.
  // Piped output is left byte for byte as written.
  void end_line();
  // "\x1b[2J" (and "\x1b[H" when `home`), only when standard output is a terminal.
  void clear(bool home);
  // The next byte of standard input, 0..255; -1 when the input has ended, when Ctrl+D is
  // typed at a terminal, or when SIGINT or SIGTERM arrived (see quit_signals.h).
  int read_key();
  // Whether the last byte written to standard output was no line end.
  bool line_open() const { return line_open_; }
  // Puts the terminal's settings back if they are changed.
  void restore();

 private:
  bool enter_key_mode();

  bool changed_ = false;
  bool line_open_ = false;  // the last byte written to standard output was not a line end
  termios saved_{};
  struct sigaction previous_stop_ {};
};

}  // namespace hosts
