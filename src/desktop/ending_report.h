#pragma once
// The one line a desktop run that ended in failure adds, naming the file and what is wrong:
// on standard error, and in the window for a user with no terminal.

#include <filesystem>
#include <optional>
#include <string>

#include "shell/reader.h"

namespace desktop {

inline constexpr int kFailureStatus = 1;

// The line ("vellaxo: ...\n", controls left out) for a run of the issue `container` in
// `folder` that `ending` ended (nothing: the first-run setup ended it) with `status`; empty
// when the run ended well.
std::string ending_line(const std::optional<shell::Reader::Ending>& ending, int status,
                        const std::filesystem::path& container,
                        const std::filesystem::path& folder);

}  // namespace desktop
