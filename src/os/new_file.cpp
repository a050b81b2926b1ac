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
      path_(std::move(other.path_)),
      temporary_(std::move(other.temporary_)) {}

NewFile& NewFile::operator=(NewFile&& other) noexcept {
  if (this != &other) {
    abandon();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    temporary_ = std::move(other.temporary_);
  }
  return *this;
}

bool NewFile::start(const std::filesystem::path& path, mode_t mode, bool unnamed) {
  abandon();
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
  int fd = unnamed ? ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode) : -1;
#else
  int fd = -1;  // no unnamed files here (the browser's file system)
  unnamed = false;
#endif
  if (fd < 0 && (!unnamed || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    // ".NAME.new-PID-N", a name nobody uses; O_EXCL never opens what stands there.
    for (int n = 0; n < 100 && fd < 0; ++n) {
      std::filesystem::path candidate = hidden_name_beside(path, "new", n);
      fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
      if (fd >= 0) {
        temporary_ = std::move(candidate);
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  if (fd < 0) {
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

int NewFile::finish() {
  if (fd_ < 0) {
    return EBADF;
  }
  int err = ::fsync(fd_) == 0 ? 0 : errno;
  if (err == 0 && !temporary_.empty()) {
    if (::link(temporary_.c_str(), path_.c_str()) == 0) {
      ::unlink(temporary_.c_str());
      temporary_.clear();
    } else if (errno == EEXIST) {
      err = EEXIST;
    } else {
#ifdef RENAME_NOREPLACE
      if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) ==
          0) {
        temporary_.clear();  // a file system without hard links
      } else {
        err = errno;
      }
#else
      // No hard links and no exclusive rename (the browser's file system, one thread):
      // the name is checked free, then taken.
      struct stat taken {};
      if (::lstat(path_.c_str(), &taken) == 0) {
        err = EEXIST;
      } else if (::rename(temporary_.c_str(), path_.c_str()) == 0) {
        temporary_.clear();
      } else {
        err = errno;
      }
#endif
    }
  } else if (err == 0 && ::linkat(fd_, "", AT_FDCWD, path_.c_str(), kEmptyPath) != 0) {
    err = errno;
    if (err != EEXIST) {
      // Without the right to link by descriptor: through its name under /proc.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      err = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0
                ? 0
                : errno;
    }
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
    ::unlink(temporary_.c_str());
    temporary_.clear();
  }
}

int create_new_file(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                    mode_t mode) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) {
    return EEXIST;
  }
  NewFile file;
  if (!file.start(path, mode)) {
    return errno;
  }
  if (const int err = write_all(file.fd(), bytes); err != 0) {
    file.abandon();
    return err;
  }
  return file.finish();
}

int replace_file(const std::filesystem::path& path, std::span<const uint8_t> bytes, mode_t mode) {
  // ".NAME.tmp-PID-N": the next N when a stale file (or a link) holds the name.
  for (int n = 0; n < 100; ++n) {
    const std::filesystem::path temp = hidden_name_beside(path, "tmp", n);
    NewFile file;
    if (!file.start(temp, mode)) {
      return errno;
    }
    if (const int err = write_all(file.fd(), bytes); err != 0) {
      file.abandon();
      return err;
    }
    const int err = file.finish();  // flushed, closed, and named `temp`
    if (err == EEXIST) {
      continue;
    }
    if (err != 0) {
      return err;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
      const int rename_err = errno;
      ::unlink(temp.c_str());
      return rename_err;
    }
    return 0;
  }
  return EEXIST;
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
