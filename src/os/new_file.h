#pragma once
// New files that appear whole or not at all, and never through a link: a file is written
// unnamed (O_TMPFILE) or, where the file system has no unnamed files, under a temporary
// name beside its own, and given its name only when complete, without replacing an entry
// of that name that appeared meanwhile (link, or rename with RENAME_NOREPLACE). The issue's
// folder is untrusted: whatever links it holds, nothing written here lands elsewhere.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace os {

class NewFile {
 public:
  NewFile() = default;
  ~NewFile() { abandon(); }
  NewFile(NewFile&& other) noexcept;
  NewFile& operator=(NewFile&& other) noexcept;
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // Starts the file that is to be called `path`. False with errno set on failure.
  // `unnamed` false: straight to a temporary name (fault tests).
  bool start(const std::filesystem::path& path, mode_t mode, bool unnamed = true);
  int fd() const { return fd_; }
  bool started() const { return fd_ >= 0; }
  // Flushes the file to the disk and gives it its name. Returns 0, EEXIST when an entry of
  // that name appeared meanwhile (that entry stays, this file is gone), or the errno of the
  // failure (the file is gone). The descriptor is closed either way.
  int finish();
  // Closes and removes the file; it never appears.
  void abandon();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
  std::filesystem::path temporary_;  // empty while unnamed
};

// ".NAME.TAG-PID-N" beside `path`: a hidden name for a file on its way to `path` that no
// other program and no other file of this process picks.
std::filesystem::path hidden_name_beside(const std::filesystem::path& path, std::string_view tag,
                                         uint64_t n);

// Writes `bytes` to `path` whole or not at all, replacing what stood there: a NewFile that
// takes a hidden name beside `path` when complete, then a rename onto `path` (a link at
// `path` is replaced, not written through). Returns 0 or the errno of the failure; nothing
// is left behind then. The one way a whole file replaces another.
int replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                 mode_t mode = 0666);

// replace_file with mode 0600, creating the missing folders (mode 0700): for the user's own
// settings and state.
bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                           std::string* error);

// The whole file at once. Returns 0, EEXIST when `path` names an entry already (a link
// too, even one pointing nowhere) or one appeared meanwhile, or another errno.
int create_new_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    mode_t mode = 0666);

}  // namespace os
