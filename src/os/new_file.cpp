#include "os/new_file.h"

#include "os/write_all.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

namespace os {
namespace {
#ifdef AT_EMPTY_PATH
constexpr int kEmptyPath = AT_EMPTY_PATH;
#else
constexpr int kEmptyPath = 0;
#endif
}  // namespace

std::filesystem::path hidden_name_beside(const std::filesystem::path& path, std::string_view tag,
                                         uint64_t n) {
  // Appended piece by piece: GCC 12 at -O3 warns (-Wrestrict) on `"." + std::string`.
  std::string name = ".";
  name += path.filename().string();
  name += '.';
  name += tag;
  name += '-';
  name += std::to_string(::getpid());
  name += '-';
  name += std::to_string(n);
  std::filesystem::path hidden = path;
  hidden.replace_filename(name);
  return hidden;
}

NewFile::NewFile(NewFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      folder_(std::move(other.folder_)),
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    abandon();
    fd_ = std::exchange(other.fd_, -1);
    folder_ = std::move(other.folder_);
    path_ = std::move(other.path_);
    temporary_ = std::move(other.temporary_);
  }
  return *this;
}

int NewFile::folder() const {
  return folder_.valid() ? folder_.get() : AT_FDCWD;
}

bool NewFile::start(const std::filesystem::path& path, mode_t mode, bool unnamed) {
  abandon();
  path_ = path;
  return start_in_folder(mode, unnamed);
}

bool NewFile::start(int folder_fd, std::string_view name, mode_t mode, bool unnamed) {
  abandon();
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    errno = EINVAL;
    return false;
  }
  const int copy = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    return false;
  }
  folder_.reset(copy);
  path_ = std::string(name);
  return start_in_folder(mode, unnamed);
}

bool NewFile::start_in_folder(mode_t mode, bool unnamed) {
  const std::filesystem::path where = path_.parent_path().empty() ? "." : path_.parent_path();
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  int fd = unnamed ? ::openat(folder(), where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode) : -1;
#else
  int fd = -1;  // no unnamed files here (the browser's file system)
  unnamed = false;
#endif
  if (fd < 0 && (!unnamed || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // ".NAME.new-PID-N", a name nobody uses; O_EXCL never opens what stands there.
    for (int n = 0; n < 100 && fd < 0; ++n) {
      std::filesystem::path candidate = hidden_name_beside(path_, "new", n);
      fd = ::openat(folder(), candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode);
      if (fd >= 0) {
        temporary_ = std::move(candidate);
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  if (fd < 0) {
    const int err = errno;
    reset();
    errno = err;
    return false;
  }
  fd_ = fd;
  return true;
}

int NewFile::link_as(const std::filesystem::path& name) {
  const int dir = folder();
  if (!temporary_.empty()) {
    if (::linkat(dir, temporary_.c_str(), dir, name.c_str(), 0) == 0) {
      ::unlinkat(dir, temporary_.c_str(), 0);
      temporary_.clear();
      return 0;
    }
    if (errno == EEXIST) {
      return EEXIST;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(dir, temporary_.c_str(), dir, name.c_str(), RENAME_NOREPLACE) != 0) {
      return errno;
    }
    temporary_.clear();  // a file system without hard links
    return 0;
#else
    // No hard links and no exclusive rename (the browser's file system, one thread): the
    // name is checked free, then taken.
    struct stat taken {};
    if (::fstatat(dir, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) {
      return EEXIST;
    }
    if (::renameat(dir, temporary_.c_str(), dir, name.c_str()) != 0) {
      return errno;
    }
    temporary_.clear();
    return 0;
#endif
  }
  if (::linkat(fd_, "", dir, name.c_str(), kEmptyPath) == 0) {
    return 0;
  }
  if (errno == EEXIST) {
    return EEXIST;
  }
  // Without the right to link by descriptor: through its name under /proc.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  return ::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

int NewFile::finish() {
  if (fd_ < 0) {
    return EBADF;
  }
  int err = ::fsync(fd_) == 0 ? 0 : errno;
  if (err == 0) {
    err = link_as(path_);
  }
  abandon();
  return err;
}

int NewFile::finish_replacing() {
  const int err = finish_hidden();
  return err != 0 ? err : put_in_place();
}

int NewFile::finish_hidden() {
  if (fd_ < 0) {
    return EBADF;
  }
  int err = ::fsync(fd_) == 0 ? 0 : errno;
  // An unnamed file takes a hidden name first: a rename needs one. The next N where a stale
  // file (or a link) holds the name.
  for (int n = 0; err == 0 && temporary_.empty(); ++n) {
    if (n == 100) {
      err = EEXIST;
      break;
    }
    const std::filesystem::path hidden = hidden_name_beside(path_, "tmp", n);
    err = link_as(hidden);
    if (err == 0) {
      temporary_ = hidden;  // removed by abandon() unless put_in_place renames it
    } else if (err == EEXIST) {
      err = 0;
    }
  }
  if (err != 0) {
    abandon();
    return err;
  }
  ::close(fd_);
  fd_ = -1;
  return 0;
}

int NewFile::put_in_place() {
  if (!waiting()) {
    return EBADF;
  }
  int err = 0;
  if (::renameat(folder(), temporary_.c_str(), folder(), path_.c_str()) == 0) {
    temporary_.clear();
  } else {
    err = errno;
  }
  abandon();
  return err;
}

void NewFile::abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    ::unlinkat(folder(), temporary_.c_str(), 0);
  }
  reset();
}

void NewFile::reset() {
  folder_.reset();
  path_.clear();
  temporary_.clear();
}

namespace {

// `bytes` as a new file at `path`, put there by `finish` (NewFile::finish or
// NewFile::finish_replacing). Returns 0 or the errno of the failure.
int write_whole(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t mode,
                int (NewFile::*finish)()) {
  NewFile file;
  if (!file.start(path, mode)) {
    return errno;
  }
  if (const int err = write_all(file.fd(), bytes); err != 0) {
    file.abandon();
    return err;
  }
  return (file.*finish)();
}

}  // namespace

int create_new_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    mode_t mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    return EEXIST;
  }
  return write_whole(path, bytes, mode, &NewFile::finish);
}

int replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t mode) {
  return write_whole(path, bytes, mode, &NewFile::finish_replacing);
}

bool write_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                           std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec) {
    *error = ec.message();
    return false;
  }
  ::chmod(path.parent_path().c_str(), 0700);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (const int err = replace_file(path, {data, bytes.size()}, 0600); err != 0) {
    *error = std::strerror(err);
    return false;
  }
  return true;
}

}  // namespace os
