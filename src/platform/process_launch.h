#pragma once
// Runs a program the way DOS function 4Bh does on this host: the file itself, with no
// arguments and the current environment, without a shell, waiting for it to end. Its
// standard input is /dev/null: the reader's own input (a terminal, piped answers) is not
// the program's to read.

#include <filesystem>
#include <functional>

namespace platform {

// Asked about every 10 ms while the program runs; true ends the program: SIGTERM, then
// SIGKILL when it has not ended 2 s later.
using StopRequested = std::function<bool()>;

// Returns the program's exit status (128 + the signal when a signal ended it), or -1 when
// it could not be started.
int run_program_directly(const std::filesystem::path& path, const StopRequested& stop = {});

}  // namespace platform
