#pragma once
// Output folders of the tools (vxtool export, extract-all, extract-pieces, new): every file of the
// output is written into a fresh hidden folder beside the target, and moved into the target
// only when all are complete, so a failure on the way (a full disk) leaves the target as it
// was. The target itself must not be a symbolic link (refused, never followed); it may not
// exist yet (the finished folder then takes its name in one rename) or be a folder, whose
// entries of the same names are replaced (a link among them is replaced, not written
// through).

#include <filesystem>
#include <string>

namespace toolfiles {

class OutputFolder {
 public:
  explicit OutputFolder(std::filesystem::path target);
  // Removes the hidden folder and what it holds unless committed.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Creates the target's missing parent folders and the hidden folder beside the target.
  // False with `error` set ("cannot write into DIR: REASON") when the target is a link or no
  // folder, or the hidden folder cannot be made.
  bool open(std::string* error);
  // Where the files go meanwhile.
  const std::filesystem::path& path() const { return temp_; }
  // A message about a file written meanwhile, naming it where it is going to be.
  std::string as_in_target(std::string message) const;
  // Moves everything into the target. False with `error` set when that failed; the files not
  // moved are then removed with the hidden folder.
  bool commit(std::string* error);

 private:
  void discard();

  std::filesystem::path target_;
  std::filesystem::path temp_;
};

}  // namespace toolfiles
