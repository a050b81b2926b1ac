#pragma once
// SIGINT and SIGTERM as a request to end: while an object of this class lives, the two
// signals set a flag instead of killing the process. The host turns the flag into
// InputSink::request_quit (graphics mode: the reader ends like its quit button) or into the
// end of terminal input (text mode: the first-run dialog ends cleanly). The handlers reset
// themselves after the first signal, so a second Ctrl+C ends a stuck process at once.

#include <signal.h>

namespace platform {

class QuitSignals {
 public:
  QuitSignals();   // installs the handlers and clears the flag
  ~QuitSignals();  // puts the previous handlers back
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // True once SIGINT or SIGTERM has arrived. Safe from any thread.
  static bool received();

 private:
  struct sigaction previous_[2] = {};
};

}  // namespace platform
