#include "os/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace os {
namespace {

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) {
    return "a folder";
  }
  if (S_ISFIFO(mode)) {
    return "a FIFO";
  }
  if (S_ISCHR(mode) || S_ISBLK(mode)) {
    return "a device";
  }
  if (S_ISSOCK(mode)) {
    return "a socket";
  }
  return "not a plain file";
}

}  // namespace

bool RegularFile::open(const std::filesystem::path& path, uint64_t max_bytes, std::string* reason,
                       bool no_follow) {
  fd_.reset();
  // O_NONBLOCK: opening a FIFO returns at once (and is then refused) instead of waiting for
  // a writer. It does not change reading a regular file.
  UniqueFd fd(::open(path.c_str(),
                     O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (no_follow ? O_NOFOLLOW : 0)));
  if (!fd.valid()) {
    *reason = no_follow && errno == ELOOP ? "a symbolic link" : std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) {
    *reason = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *reason = std::string("not a regular file (") + kind_of(st.st_mode) + ")";
    return false;
  }
  if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    *reason = "larger than " + std::to_string(max_bytes) + " bytes";
    return false;
  }
  fd_ = std::move(fd);
  size_ = static_cast<uint64_t>(st.st_size);
  return true;
}

bool RegularFile::read_all(std::vector<uint8_t>& bytes, std::string* reason) {
  return read_at(0, static_cast<size_t>(size_), bytes, reason);
}

bool RegularFile::read_at(uint64_t offset, size_t count, std::vector<uint8_t>& bytes,
                          std::string* reason) const {
  bytes.resize(count);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pread(fd_.get(), bytes.data() + done, bytes.size() - done,
                              static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      *reason = std::strerror(errno);
      return false;
    }
    if (n == 0) {
      break;
    }
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return true;
}

std::optional<std::vector<uint8_t>> read_regular_file(const std::filesystem::path& path,
                                                      uint64_t max_bytes, std::string* reason,
                                                      bool no_follow) {
  RegularFile file;
  std::vector<uint8_t> bytes;
  if (!file.open(path, max_bytes, reason, no_follow) || !file.read_all(bytes, reason)) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace os
