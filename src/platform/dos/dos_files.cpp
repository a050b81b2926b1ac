#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/real_memory.h"

namespace platform {
namespace {

constexpr uint16_t kFirstHandle = 5;

char fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) {
      return false;
    }
  }
  return true;
}

// Splits a DOS name at backslashes (and slashes, which DOS accepts too).
std::vector<std::string> components(std::string_view name) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  parts.push_back(cur);
  return parts;
}

uint16_t errno_to_dos(int e) {
  switch (e) {
    case ENOENT:
      return DosFiles::kErrorFileNotFound;
    case ENOTDIR:
      return DosFiles::kErrorPathNotFound;
    case EMFILE:
    case ENFILE:
      return DosFiles::kErrorTooManyOpen;
    case EEXIST:
      return DosFiles::kErrorFileExists;
    default:
      return DosFiles::kErrorAccessDenied;
  }
}

}  // namespace

DosFiles::DosFiles(std::filesystem::path current_directory)
    : cwd_(std::move(current_directory)), fds_(kMaxHandles, -1) {}

DosFiles::~DosFiles() {
  for (int fd : fds_) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
}

size_t DosFiles::open_handle_count() const {
  size_t n = 0;
  for (int fd : fds_) {
    n += fd >= 0 ? 1 : 0;
  }
  return n;
}

void DosFiles::redirect(std::string dos_name, std::filesystem::path host_path) {
  redirects_.emplace_back(std::move(dos_name), std::move(host_path));
}

std::optional<std::filesystem::path> DosFiles::resolve(std::string_view dos_name) const {
  for (const auto& [name, host_path] : redirects_) {
    if (equal_ignoring_case(std::string(dos_name), name)) {
      return host_path;
    }
  }
  const std::vector<std::string> parts = components(dos_name);
  std::filesystem::path path = cwd_;
  size_t first = 0;
  if (!dos_name.empty() && (dos_name[0] == '\\' || dos_name[0] == '/')) {
    path = "/";  // an absolute name starts at the host's root
    first = 1;
  }
  for (size_t i = first; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty() || part == ".") {
      continue;
    }
    if (part == "..") {
      path /= "..";
      continue;
    }
    std::error_code ec;
    std::filesystem::path exact = path / part;
    if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) {
      path = exact;
      continue;
    }
    // No exact entry: look for one that differs only in case.
    std::optional<std::filesystem::path> match;
    for (auto it = std::filesystem::directory_iterator(path, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (equal_ignoring_case(it->path().filename().string(), part)) {
        match = it->path();
        break;
      }
    }
    if (match) {
      path = *match;
    } else if (i + 1 == parts.size()) {
      path = exact;  // the last component may be a file about to be created
    } else {
      return std::nullopt;
    }
  }
  return path;
}

int DosFiles::first_free_slot() const {
  for (size_t i = 0; i < fds_.size(); ++i) {
    if (fds_[i] < 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int* DosFiles::slot(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + fds_.size()) {
    return nullptr;
  }
  int* fd = &fds_[handle - kFirstHandle];
  return *fd >= 0 ? fd : nullptr;
}

DosFiles::Result DosFiles::fail(uint16_t error) {
  last_error_ = error;
  return {0, error};
}

DosFiles::Result DosFiles::open(std::string_view dos_name, DosAccess access) {
  if (dos_name.empty()) {
    return fail(kErrorFileNotFound);
  }
  const auto path = resolve(dos_name);
  if (!path) {
    return fail(kErrorPathNotFound);
  }
  const int free_slot = first_free_slot();
  if (free_slot < 0) {
    return fail(kErrorTooManyOpen);
  }
  const int flags = access == DosAccess::kRead    ? O_RDONLY
                    : access == DosAccess::kWrite ? O_WRONLY
                                                  : O_RDWR;
  const int fd = ::open(path->c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    return fail(errno_to_dos(errno));
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return fail(kErrorAccessDenied);
  }
  fds_[static_cast<size_t>(free_slot)] = fd;
  return {static_cast<uint16_t>(kFirstHandle + free_slot), 0};
}

DosFiles::Result DosFiles::create_new(std::string_view dos_name, uint8_t attributes) {
  if (dos_name.empty()) {
    return fail(kErrorPathNotFound);
  }
  const auto path = resolve(dos_name);
  if (!path) {
    return fail(kErrorPathNotFound);
  }
  const int free_slot = first_free_slot();
  if (free_slot < 0) {
    return fail(kErrorTooManyOpen);
  }
  // The DOS read-only attribute (bit 0) makes a file nobody may write; the archive bit has no
  // counterpart here and the file is a normal readable one.
  const mode_t mode = (attributes & 0x01) ? 0444 : 0666;
  const int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) {
    return fail(errno_to_dos(errno));
  }
  fds_[static_cast<size_t>(free_slot)] = fd;
  return {static_cast<uint16_t>(kFirstHandle + free_slot), 0};
}

uint16_t DosFiles::close(uint16_t handle) {
  int* fd = slot(handle);
  if (!fd) {
    return fail(kErrorBadHandle).error;
  }
  ::close(*fd);
  *fd = -1;
  return 0;
}

DosFiles::Result DosFiles::read(uint16_t handle, uint8_t* dst, uint16_t count) {
  int* fd = slot(handle);
  if (!fd) {
    return fail(kErrorBadHandle);
  }
  if (faults_.reads_fail) {
    return fail(kErrorReadFault);
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(*fd, dst + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(kErrorAccessDenied);
    }
    if (n == 0) {
      break;
    }
    done += static_cast<size_t>(n);
  }
  return {static_cast<uint16_t>(done), 0};
}

DosFiles::Result DosFiles::read(uint16_t handle, RealMemory& memory, uint16_t segment,
                                uint16_t offset, uint16_t count) {
  // The transfer lands at segment:offset and on; the offset wraps inside the segment.
  std::vector<uint8_t> buffer(count);
  Result r = read(handle, buffer.data(), count);
  for (uint16_t i = 0; i < r.value; ++i) {
    memory.write8(segment, static_cast<uint16_t>(offset + i), buffer[i]);
  }
  return r;
}

DosFiles::Result DosFiles::write(uint16_t handle, const uint8_t* src, uint16_t count) {
  int* fd = slot(handle);
  if (!fd) {
    return fail(kErrorBadHandle);
  }
  if (faults_.writes_fail) {
    return fail(kErrorWriteFault);
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(*fd, src + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(errno == EBADF ? kErrorAccessDenied : kErrorWriteFault);
    }
    done += static_cast<size_t>(n);
  }
  return {static_cast<uint16_t>(done), 0};
}

DosFiles::SeekResult DosFiles::seek(uint16_t handle, int32_t distance, uint8_t method) {
  int* fd = slot(handle);
  if (!fd) {
    return {0, fail(kErrorBadHandle).error};
  }
  const int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : SEEK_END;
  // Method 0 takes the distance as an unsigned 32-bit position.
  const off_t where = method == 0 ? static_cast<off_t>(static_cast<uint32_t>(distance))
                                  : static_cast<off_t>(distance);
  const off_t pos = ::lseek(*fd, where, whence);
  if (pos < 0) {
    return {0, fail(kErrorAccessDenied).error};
  }
  return {static_cast<uint32_t>(pos), 0};
}

uint16_t DosFiles::remove(std::string_view dos_name) {
  const auto path = resolve(dos_name);
  if (!path || ::unlink(path->c_str()) != 0) {
    return fail(kErrorFileNotFound).error;
  }
  return 0;
}

}  // namespace platform
