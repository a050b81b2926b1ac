#include "hosts/sdl/terminal.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "hosts/sdl/quit_signals.h"

namespace hosts {
namespace {

// How often a key wait looks at the quit flag when the signal went to another thread.
constexpr int kSignalCheckMs = 100;
constexpr int kCtrlD = 0x04;

// meant: set by the SIGTSTP handler (Ctrl+Z while a key is awaited), which can reach
// nothing but static storage.
std::atomic<bool> g_stop_asked{false};

extern "C" void on_stop_signal(int) {
  g_stop_asked.store(true);
}

}  // namespace

void Terminal::write(std::string_view bytes) {
  os::write_all(STDOUT_FILENO, bytes);
  if (!bytes.empty()) {
    line_open_ = bytes.back() != '\n';
  }
}

void Terminal::end_line() {
  if (line_open_ && ::isatty(STDOUT_FILENO)) {
    write("\n");
  }
  line_open_ = false;
}

void Terminal::clear(bool home) {
  if (::isatty(STDOUT_FILENO)) {
    write(home ? "\x1b[2J\x1b[H" : "\x1b[2J");
  }
}

bool Terminal::enter_key_mode() {
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &saved_) != 0) {
    return false;
  }
  termios keys = saved_;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) {
    return false;
  }
  changed_ = true;
  // Ctrl+Z while in key mode is taken by read_key, which stops the process only after
  // putting the user's settings back.
  g_stop_asked.store(false);
  struct sigaction action {};
  action.sa_handler = &on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTSTP, &action, &previous_stop_);
  return true;
}

void Terminal::restore() {
  if (changed_) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    sigaction(SIGTSTP, &previous_stop_, nullptr);
    changed_ = false;
  }
}

int Terminal::read_key() {
  if (QuitSignals::received()) {
    return -1;
  }
  bool terminal = enter_key_mode();
  int key = -1;
  while (!QuitSignals::received()) {
    if (g_stop_asked.exchange(false)) {
      // Ctrl+Z: stopped with the user's settings, in key mode again when continued.
      restore();
      ::raise(SIGTSTP);
      terminal = enter_key_mode();
      continue;
    }
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&in, 1, kSignalCheckMs);
    if (ready < 0 && errno != EINTR) {
      break;
    }
    if (ready <= 0) {
      continue;
    }
    unsigned char c = 0;
    const ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) {
      key = c;
      break;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    }
    break;  // end of input or a read error
  }
  restore();
  if (terminal && key == kCtrlD) {
    return -1;  // a terminal in key mode has no end-of-file character of its own
  }
  return QuitSignals::received() ? -1 : key;
}

}  // namespace hosts
