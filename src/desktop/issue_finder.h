#pragma once
// Where the issue is that the command line or the shelf names: its folder, or a file in it,
// which must then be its container (found in any case of its letters).

#include <filesystem>
#include <optional>
#include <string>

namespace desktop {

struct FoundIssue {
  std::filesystem::path folder;     // absolute
  std::filesystem::path container;  // in `folder`
  std::string error;                // why there is none ("vellaxo: ..." lines)
  bool no_issue_here = false;       // the error is the "no issue here" case
};

// The issue at `issue` (empty: the current folder).
FoundIssue find_issue(const std::string& issue);

// Why the shelf's choice `path` is no issue, without the "vellaxo: " and the line's end;
// nothing when it is one.
std::optional<std::string> why_no_issue(const std::filesystem::path& path);

// What "no issue here" says, after its first line, on standard error and in the window.
inline constexpr char kHowToName[] =
    ".\n"
    "Start the reader in an issue's folder, or name the folder or its container:\n"
    "  vellaxo /path/to/issue\n";

}  // namespace desktop
