#pragma once
// New files that appear whole or not at all, and never through a link: a file is written
// unnamed (O_TMPFILE) or, where the file system has no unnamed files, under a temporary
// name beside its own, and given its name only when complete, without replacing an entry
// of that name that appeared meanwhile (link, or rename with RENAME_NOREPLACE), or put in
// place of that entry (a rename, which replaces a link instead of writing through it). The
// issue's folder is untrusted: whatever links it holds, nothing written here lands elsewhere.
// A file is named by a path, or by one entry of a folder open as a descriptor (the openat
// family), for a writer that must never leave the folder it holds open.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "os/unique_fd.h"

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
  // Starts the file that is to be called `name` in the folder open as `folder_fd` (a copy of
  // the descriptor is kept until the file is finished or abandoned): every step names an
  // entry of that folder, and none follows a link. `name` is one entry: empty, "." and ".."
  // and a name with a '/' are refused (EINVAL). False with errno set on failure.
  bool start(int folder_fd, std::string_view name, mode_t mode, bool unnamed = true);
  int fd() const { return fd_; }
  bool started() const { return fd_ >= 0; }
  // Flushes the file to the disk and gives it its name. Returns 0, EEXIST when an entry of
  // that name appeared meanwhile (that entry stays, this file is gone), or the errno of the
  // failure (the file is gone). The descriptor is closed either way.
  int finish();
  // Flushes the file to the disk and puts it in place of whatever stands at its name (a link
  // there is replaced, not written through): an unnamed file first takes a hidden name
  // beside its own (".NAME.tmp-PID-N", the next N where one stands), then is renamed onto
  // the name. Returns 0 or the errno of the failure; the file and its hidden name are gone
  // then, and what stood at the name stays. The descriptor is closed either way.
  int finish_replacing();
  // finish_replacing in two steps, for files that are to appear together: each is first
  // flushed and given its hidden name (finish_hidden), and only when all are complete is each
  // put in place (put_in_place), so that one that does not fit keeps every one from
  // appearing. finish_hidden returns 0 or the errno of the failure (the file is gone then);
  // the descriptor is closed either way, and until put_in_place the file waits under its
  // hidden name, which abandon() (or the destructor) removes. put_in_place returns 0 or the
  // errno of the failure (EBADF when no file waits); the hidden name is gone either way, and
  // on failure what stood at the name stays.
  int finish_hidden();
  int put_in_place();
  // Complete under its hidden name, waiting for put_in_place.
  bool waiting() const { return fd_ < 0 && !temporary_.empty(); }
  // Closes and removes the file; it never appears.
  void abandon();

 private:
  bool start_in_folder(mode_t mode, bool unnamed);
  // AT_FDCWD, or the folder's descriptor.
  int folder() const;
  // Links the file, unnamed or under its temporary name, as `name` without replacing
  // anything: 0, EEXIST, or the errno of the failure.
  int link_as(const std::filesystem::path& name);
  void reset();

  int fd_ = -1;
  UniqueFd folder_;  // the folder `path_` is in, when the file was started in a descriptor's
  std::filesystem::path path_;       // relative to folder()
  std::filesystem::path temporary_;  // empty while unnamed
};

// ".NAME.TAG-PID-N" beside `path`: a hidden name for a file on its way to `path` that no
// other program and no other file of this process picks.
std::filesystem::path hidden_name_beside(const std::filesystem::path& path, std::string_view tag,
                                         uint64_t n);

// Writes `bytes` to `path` whole or not at all, replacing what stood there: a NewFile
// finished by finish_replacing (a link at `path` is replaced, not written through). Returns 0 or
// the errno of the failure; nothing is left behind then. The one way a whole file replaces another.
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
