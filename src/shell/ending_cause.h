#pragma once
// The one line that says why a run of the engine ended in a fatal condition, for every place a
// user may be: the reader's standard error, its window and the browser's page, and every tool
// that runs the engine (vxtool, the exporter). It names the file, then the cause the engine
// kept with its ending (Fatal::fail), with what the container's own directory shows of damage
// added. The reader has printed the issue's own message ("File error.") on its screen, and
// its line goes beside it; a tool's line names that message after the cause.

#include <filesystem>
#include <string>

#include "shell/reader.h"

namespace shell {

enum class CauseFor : uint8_t {
  kReader,  // "FILE: CAUSE (DAMAGE)"; no cause: "the reader's message above"; the goodbye: ""
  kTool,    // "FILE: CAUSE (DAMAGE) (the reader ends with "MESSAGE")"; no cause: the message
};

// The line for `ending`, naming `file` (none: no "FILE: ") and the damage of the container
// at `container` (none: not looked at; a file that is no container has none to show).
std::string cause_line(const Reader::Ending& ending, CauseFor who, const std::string& file = {},
                       const std::filesystem::path& container = {});

// The reader's line for a fatal `ending` of the issue whose container is at `container`;
// empty for the goodbye.
inline std::string ending_cause(const Reader::Ending& ending,
                                const std::filesystem::path& container) {
  return cause_line(ending, CauseFor::kReader, container.string(), container);
}

// What the container's own directory shows about a damaged file: members whose bytes run
// past its end (it was cut), or a directory that the file ends inside. Empty when nothing is
// wrong there, or the file is too large to look at whole.
std::string container_damage(const std::filesystem::path& container);

}  // namespace shell
