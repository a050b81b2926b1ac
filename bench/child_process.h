#pragma once
// Runs a program as a child process, its output to /dev/null, and measures it as a whole:
// CPU time (user + system), elapsed time and peak resident memory.

#include <string>
#include <vector>

#include "rounds.h"

namespace bench {

struct ProcessRun {
  bool ok = false;  // started and exited with status 0
  Turn turn;
  long max_rss_kb = 0;
};

// `units` is what the run counts as work done (for rates).
ProcessRun run_process(const std::vector<std::string>& argv, double units);

}  // namespace bench
