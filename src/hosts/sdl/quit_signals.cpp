#include "hosts/sdl/quit_signals.h"

#include <signal.h>

#include <atomic>

#include "hosts/sdl/event_wake.h"

namespace hosts {
namespace {

// meant: the one mutable global; a signal handler can reach nothing but static storage.
std::atomic<bool> g_quit_signal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// SIGHUP (the terminal went away), SIGQUIT (Ctrl+\\) and SIGPIPE (standard output's reader
// went away) end the reader as SIGTERM does: a dialog never leaves a half-made file, and
// the ending writes the scheme back.
constexpr int kSignals[QuitSignals::kCount] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void on_quit_signal(int) {
  g_quit_signal.store(true);
  EventWake::wake();  // a wait for events ends, whichever thread the signal came to
}

}  // namespace

QuitSignals::QuitSignals() {
  g_quit_signal.store(false);
  struct sigaction action {};
  action.sa_handler = &on_quit_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read of the terminal returns at once with EINTR.
  for (int i = 0; i < kCount; ++i) {
    // A second SIGPIPE is only a write that failed; the others end a stuck process.
    action.sa_flags = kSignals[i] == SIGPIPE ? 0 : SA_RESETHAND;
    sigaction(kSignals[i], &action, &previous_[i]);
  }
}

QuitSignals::~QuitSignals() {
  for (int i = 0; i < kCount; ++i) {
    sigaction(kSignals[i], &previous_[i], nullptr);
  }
}

bool QuitSignals::received() {
  return g_quit_signal.load();
}

}  // namespace hosts
