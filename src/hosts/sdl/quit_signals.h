#pragma once
// SIGINT and SIGTERM (and SIGHUP, SIGQUIT, SIGPIPE) as a request to end: while an object of
// this class lives, these signals set a flag instead of killing the process. The host turns the
// flag into Machine::request_quit (graphics mode: the reader ends like its quit button) or into the
// end of terminal input (text mode: the first-run dialog ends cleanly). The handlers reset
// themselves after the first signal (SIGPIPE's stays), so a second Ctrl+C ends a stuck
// process at once. A signal also ends the main thread's wait for events (event_wake.h).

#include <signal.h>

namespace hosts {

class QuitSignals {
 public:
  QuitSignals();   // installs the handlers and clears the flag
  ~QuitSignals();  // puts the previous handlers back
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // True once one of the signals has arrived. Safe from any thread.
  static bool received();

  static constexpr int kCount = 5;

 private:
  struct sigaction previous_[kCount] = {};
};

}  // namespace hosts
