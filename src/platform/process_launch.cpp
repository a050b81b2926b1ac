#include "platform/process_launch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace platform {
namespace {

constexpr long kLookIntervalNs = 10'000'000;  // 10 ms
constexpr int kTermGraceLooks = 200;          // 2 s before SIGKILL

void nap() {
  timespec t{0, kLookIntervalNs};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

int status_of(int raw) {
  if (WIFEXITED(raw)) {
    return WEXITSTATUS(raw);
  }
  return 128 + (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
}

}  // namespace

int run_program_directly(const std::filesystem::path& path, const StopRequested& stop) {
  const std::string file = path.string();
  char* argv[] = {const_cast<char*>(file.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, file.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return -1;
  }
  int raw = 0;
  if (!stop) {
    while (waitpid(pid, &raw, 0) < 0) {
      if (errno != EINTR) {
        return -1;
      }
    }
    return status_of(raw);
  }
  // Looks at the program and at the stop request in turn; once stopping, counts the grace.
  int looks_since_term = -1;
  for (;;) {
    const pid_t done = waitpid(pid, &raw, WNOHANG);
    if (done == pid) {
      return status_of(raw);
    }
    if (done < 0 && errno != EINTR) {
      return -1;
    }
    if (looks_since_term < 0 && stop()) {
      kill(pid, SIGTERM);
      looks_since_term = 0;
    } else if (looks_since_term >= 0 && ++looks_since_term == kTermGraceLooks) {
      kill(pid, SIGKILL);
    }
    nap();
  }
}

}  // namespace platform
