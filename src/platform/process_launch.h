#pragma once
// Runs a program the way DOS function 4Bh does on this host: the file itself, with no
// arguments and the current environment, without a shell, waiting for it to end.

#include <filesystem>

namespace platform {

// Returns the program's exit status, or -1 when it could not be started.
int run_program_directly(const std::filesystem::path& path);

}  // namespace platform
