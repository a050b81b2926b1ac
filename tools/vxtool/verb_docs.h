#pragma once
// vxtool's verbs as a user meets them: one table of each verb's usage line and help, and
// the command line dispatched to a verb. Shared by vxtool and by vxpack, the demo issue's
// packer, which runs only the verbs that build an issue's articles and container and so
// builds without the rest of vxtool.

#include <span>
#include <string_view>

#include "tools/vxtool/verbs.h"

namespace vxtool {

// vxtool's own heading of its list of verbs.
inline constexpr std::string_view kVxtoolHeader =
    "vxtool: lists, builds, checks and exports issue containers.\n"
    "Status: 0 success, 1 failure, 2 usage error. `vxtool help VERB`, `vxtool VERB --help`\n"
    "or `-h` says more about one verb; `vxtool --version` prints the version.\n\n";

// A verb a program runs; its usage and help come from the table.
struct VerbRun {
  const char* name;
  int (*run)(const Args&);
};

// Runs the verb argv[1] names among `verbs`: `--help`/`-h` lists them under `header`,
// `--version` prints `program` and `version`, and `VERB --help` says what the verb does.
// An unknown verb or none is a usage error (status 2).
int run_command_line(int argc, char** argv, std::span<const VerbRun> verbs, std::string_view header,
                     std::string_view program, std::string_view version);

}  // namespace vxtool
