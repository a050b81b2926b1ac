#pragma once
// The one line that says why a run ended in a fatal condition, for every place the user may
// be (standard error, the window, the browser's page): the container, and the cause the
// reader kept with its ending (Fatal::fail), with what the container's own directory shows
// of damage added. The issue's own message ("File error.") stays as the reader printed it;
// this line goes beside it.

#include <filesystem>
#include <string>

#include "shell/reader.h"

namespace shell {

// "CONTAINER: CAUSE (DAMAGE)" for a fatal `ending` of the issue whose container is at
// `container`; empty for the goodbye.
std::string ending_cause(const Reader::Ending& ending, const std::filesystem::path& container);

// What the container's own directory shows about a damaged file: members whose bytes run
// past its end (it was cut), or a directory that the file ends inside. Empty when nothing is
// wrong there, or the file is too large to look at whole.
std::string container_damage(const std::filesystem::path& container);

}  // namespace shell
