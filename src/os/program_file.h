#pragma once
// The file a program link names, opened once, checked, and later started from that very
// descriptor (program_runner.h), so that nothing swapped in between the check and the start
// can change what runs. An issue's folder is untrusted; the file is taken only when
//  - its real path lies inside the folder (links inside the folder are followed to
//    find it; a link out of it is no program),
//  - it is then opened along that real path without following any link (one swapped in
//    meanwhile makes the open fail),
//  - it is a regular file with one name (a hard link may be a second name of a file from
//    anywhere) and an execute bit,
//  - it is a native program (ELF) or a script whose "#!" line names a standard system
//    interpreter (a shell, Perl or Python from /bin or /usr/bin), never one from the
//    folder or from elsewhere.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "os/unique_fd.h"

namespace os {

class ProgramFile {
 public:
  // Opens the program at `path` (a host path inside `folder`, links allowed) if it passes
  // the checks above; nothing with `reason` set otherwise.
  static std::optional<ProgramFile> open(const std::filesystem::path& folder,
                                         const std::filesystem::path& path, std::string* reason);

  int fd() const { return fd_.get(); }
  // The folder and the program's real path, both without links.
  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& path() const { return path_; }
  // For a script: the interpreter and its one optional argument from the "#!" line.
  bool is_script() const { return !interpreter_.empty(); }
  const std::string& interpreter() const { return interpreter_; }
  const std::string& interpreter_argument() const { return interpreter_argument_; }

 private:
  UniqueFd fd_;
  std::filesystem::path folder_;
  std::filesystem::path path_;
  std::string interpreter_;
  std::string interpreter_argument_;
};

// The interpreters a script may name: the system's shells, Perl and Python.
bool is_standard_interpreter(const std::string& path);

}  // namespace os
