#include "hosts/sdl/event_wake.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace hosts {
namespace {

// meant: mutable global; a signal handler can reach nothing but static storage. The
// descriptor of the living EventWake, -1 when none lives.
std::atomic<int> g_wake_fd{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// The value written to stop the thread, far above any count of wakes.
constexpr uint64_t kStop = uint64_t{1} << 48;

}  // namespace

EventWake::EventWake() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  g_wake_fd.store(fd_);
}

EventWake::~EventWake() {
  stop();
  int mine = fd_;
  g_wake_fd.compare_exchange_strong(mine, -1);
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

void EventWake::wake() noexcept {
  const int fd = g_wake_fd.load();
  if (fd >= 0) {
    const int saved = errno;  // a handler leaves errno as it found it
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
    errno = saved;
  }
}

void EventWake::start() {
  if (started_ || fd_ < 0) {
    return;
  }
  const uint32_t type = SDL_RegisterEvents(1);
  if (type == static_cast<uint32_t>(-1)) {
    return;
  }
  type_ = type;
  // The thread is made with every signal masked, so that none is ever handled on it.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  thread_ = std::thread([this] { run(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  started_ = true;
}

void EventWake::stop() {
  if (!thread_.joinable()) {
    return;
  }
  const uint64_t stop = kStop;
  [[maybe_unused]] const ssize_t n = ::write(fd_, &stop, sizeof stop);
  thread_.join();
}

void EventWake::run() {
  for (;;) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, -1) < 0 && errno != EINTR) {
      return;
    }
    uint64_t count = 0;
    if (::read(fd_, &count, sizeof count) != static_cast<ssize_t>(sizeof count)) {
      continue;  // nothing yet
    }
    if (count >= kStop) {
      return;
    }
    SDL_Event event{};
    event.type = type_;
    SDL_PushEvent(&event);
  }
}

}  // namespace hosts
