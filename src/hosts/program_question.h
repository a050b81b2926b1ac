#pragma once
// What a host asks the user before a program of a program link runs: the desktop asks it in
// its window (desktop/program_consent.h), the headless host hands it to its test.

#include <cstdint>
#include <string>

namespace hosts {

// Whether the issue's folder holds only the issue: the fence then shows the program the
// whole folder; otherwise only the container and the program files.
enum class FolderKind : uint8_t {
  kIssueOnly,   // the container, Vx.Cfg, programs and the issue's own DOS-named files
  kOtherFiles,  // anything else: other files, hidden ones, links, special files
  kHome,        // the user's home folder itself, or a folder above it
};

// What the question names.
struct ProgramQuestion {
  std::string program;  // the link's path as the issue writes it, in UTF-8
  std::string folder;   // the issue's folder, in UTF-8 (bytes that are none shown as '?')
  bool fenced = false;  // the program would run in the sandbox
  FolderKind folder_kind = FolderKind::kIssueOnly;
};

}  // namespace hosts
