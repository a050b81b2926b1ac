#pragma once
// Output folders of the tools (vxtool export, extract-all, extract-pieces, new): every file of the
// output is written into a fresh hidden folder beside the target, and moved into the target
// only when all are complete, so a failure on the way (a full disk) leaves the target as it
// was. The target itself must not be a symbolic link (refused, never followed); it may not
// exist yet (the finished folder then takes its name in one rename) or be a folder, whose
// entries of the same names are replaced (a link among them is replaced, not written
// through). An output that must hold nothing but itself (a bag, a new issue's sources) asks
// for a new or empty folder: a folder holding anything is refused, and the finished folder
// takes the target's place in one rename, which fails if anything came into it meanwhile.

#include <filesystem>
#include <string>

namespace toolfiles {

class OutputFolder {
 public:
  enum class Existing {
    kMergeInto,    // the files replace those of their names in an existing folder
    kMustBeEmpty,  // an existing folder must be empty, and is replaced whole
  };
  explicit OutputFolder(std::filesystem::path target, Existing existing = Existing::kMergeInto);
  // Removes the hidden folder and what it holds unless committed.
  ~OutputFolder();
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Creates the target's missing parent folders and the hidden folder beside the target.
  // False with `error` set ("cannot write into DIR: REASON") when the target is a link or no
  // folder, holds anything where it must be empty ("it exists and is not an empty folder"),
  // or the hidden folder cannot be made.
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
  Existing existing_;
  std::filesystem::path temp_;
};

}  // namespace toolfiles
