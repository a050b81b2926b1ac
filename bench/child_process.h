#pragma once
// Runs a program as a child process, its output to /dev/null, and measures it as a whole:
// CPU time (user + system) and elapsed time. (Not its peak memory: the rusage of a child
// spawned here counts this process's size too; /usr/bin/time in front of it tells its own.)

#include <string>
#include <vector>

#include "bench/rounds.h"

namespace bench {

struct ProcessRun {
  bool ok = false;  // started and exited with status 0
  Turn turn;
};

// `units` is what the run counts as work done (for rates).
ProcessRun run_process(const std::vector<std::string>& argv, double units);

}  // namespace bench
