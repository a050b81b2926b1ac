/*
 * Runs argv[0] as a child with stdin, stdout and stderr on /dev/null, waits for it and reports
 * elapsed time from the monotonic clock plus user and system CPU time taken from wait4's rusage. A
 * failed spawn or wait returns the default run, with ok false and an empty turn; ok is true only
 * after a normal exit with status 0.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace bench {
namespace {

double monotonic_seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double seconds(const timeval& t) {
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

ProcessRun run_process(const std::vector<std::string>& argv, double units) {
  ProcessRun run;
  std::vector<char*> args;
  for (const std::string& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Started before the spawn, so process start-up counts in the wall time.
  const double wall0 = monotonic_seconds();
  pid_t pid = -1;
  // posix_spawn does no PATH search, so argv[0] must be a path to the program.
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return run;
  }
  int status = 0;
  rusage usage{};
  // wait4 returns this child's own resource usage along with its status.
  if (wait4(pid, &status, 0, &usage) != pid) {
    return run;
  }
  run.turn.wall_seconds = monotonic_seconds() - wall0;
  run.turn.cpu_seconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.turn.units = units;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

}  // namespace bench
