#include "platform/sdl/quit_signals.h"

#include <signal.h>

#include <atomic>

namespace platform {
namespace {

// meant: the one mutable global; a signal handler can reach nothing but static storage.
std::atomic<bool> g_quit_signal{false};
static_assert(std::atomic<bool>::is_always_lock_free);

constexpr int kSignals[2] = {SIGINT, SIGTERM};

extern "C" void on_quit_signal(int) {
  g_quit_signal.store(true);
}

}  // namespace

QuitSignals::QuitSignals() {
  g_quit_signal.store(false);
  struct sigaction action {};
  action.sa_handler = &on_quit_signal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking read of the terminal returns at once with EINTR.
  action.sa_flags = SA_RESETHAND;
  for (int i = 0; i < 2; ++i) {
    sigaction(kSignals[i], &action, &previous_[i]);
  }
}

QuitSignals::~QuitSignals() {
  for (int i = 0; i < 2; ++i) {
    sigaction(kSignals[i], &previous_[i], nullptr);
  }
}

bool QuitSignals::received() {
  return g_quit_signal.load();
}

}  // namespace platform
