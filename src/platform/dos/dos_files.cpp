#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#include "os/new_file.h"
#include "platform/dos/dos_names.h"
#include "platform/real_memory.h"

namespace platform {
namespace {

constexpr uint16_t kFirstHandle = 5;
// Bytes read ahead per host read: the directory of a large container is read one byte per
// call, so this many calls cost one system call.
constexpr size_t kReadAhead = 64 * 1024;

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
    : cwd_(std::move(current_directory)), files_(kMaxHandles) {}

DosFiles::~DosFiles() {
  // A file created new and never closed never appears.
  for (OpenFile& file : files_) {
    release(file);
  }
}

size_t DosFiles::open_handle_count() const {
  return static_cast<size_t>(
      std::count_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.fd >= 0; }));
}

void DosFiles::redirect(std::string dos_name, std::filesystem::path host_path) {
  redirects_.emplace_back(std::move(dos_name), std::move(host_path));
}

std::optional<std::filesystem::path> DosFiles::resolve(std::string_view dos_name) const {
  for (const auto& [name, host_path] : redirects_) {
    if (same_dos_name(dos_name, name)) {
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
    if (const std::optional<std::filesystem::path> match = find_dos_name(path, part)) {
      path = *match;
    } else if (i + 1 == parts.size()) {
      path /= part;  // the last component may be a file about to be created
    } else {
      return std::nullopt;
    }
  }
  return path;
}

bool DosFiles::stays_inside(std::string_view dos_name) {
  if (dos_name.empty() || dos_name[0] == '\\' || dos_name[0] == '/' ||
      (dos_name.size() >= 2 && dos_name[1] == ':')) {
    return false;
  }
  int depth = 0;
  for (const std::string& part : components(dos_name)) {
    if (part == "..") {
      if (--depth < 0) {
        return false;
      }
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
  }
  return true;
}

std::optional<std::filesystem::path> DosFiles::resolve_inside(std::string_view dos_name) const {
  if (!stays_inside(dos_name)) {
    return std::nullopt;
  }
  // Where it really is, with every link followed.
  const auto path = resolve(dos_name);
  if (!path) {
    return std::nullopt;
  }
  std::error_code ec;
  const std::filesystem::path real = std::filesystem::canonical(*path, ec);
  const std::filesystem::path folder = std::filesystem::canonical(cwd_, ec);
  if (ec || real.empty() || !std::filesystem::is_regular_file(real, ec)) {
    return std::nullopt;
  }
  const std::string inside = folder.string() + (folder.string().ends_with('/') ? "" : "/");
  if (real.string().compare(0, inside.size(), inside) != 0) {
    return std::nullopt;
  }
  return real;
}

int DosFiles::first_free_slot() const {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i].fd < 0) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

DosFiles::OpenFile* DosFiles::slot(uint16_t handle) {
  if (handle < kFirstHandle || handle >= kFirstHandle + files_.size()) {
    return nullptr;
  }
  OpenFile* file = &files_[handle - kFirstHandle];
  return file->fd >= 0 ? file : nullptr;
}

DosFiles::Result DosFiles::fail(uint16_t error) {
  last_error_ = error;
  return {0, error};
}

DosFiles::Result DosFiles::install(int fd) {
  const int free_slot = first_free_slot();
  OpenFile& file = files_[static_cast<size_t>(free_slot)];
  file = OpenFile{};
  file.fd = fd;
  return {static_cast<uint16_t>(kFirstHandle + free_slot), 0};
}

void DosFiles::release(OpenFile& file) {
  if (file.created.started()) {
    file.created.abandon();  // closes the descriptor too
  } else if (file.fd >= 0) {
    ::close(file.fd);
  }
  file = OpenFile{};
}

DosFiles::Result DosFiles::open(std::string_view dos_name, DosAccess access) {
  if (dos_name.empty()) {
    return fail(kErrorFileNotFound);
  }
  const auto path = resolve(dos_name);
  if (!path) {
    return fail(kErrorPathNotFound);
  }
  if (first_free_slot() < 0) {
    return fail(kErrorTooManyOpen);
  }
  // A file opened for writing is never reached through a link. O_NONBLOCK keeps a FIFO
  // from holding the open; only regular files are taken.
  const int flags = access == DosAccess::kRead    ? O_RDONLY
                    : access == DosAccess::kWrite ? O_WRONLY | O_NOFOLLOW
                                                  : O_RDWR | O_NOFOLLOW;
  const int fd = ::open(path->c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    return fail(errno == ELOOP ? kErrorAccessDenied : errno_to_dos(errno));
  }
  // A file with a second name (a hard link, maybe to a file outside the folder) is never
  // written in place.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (access != DosAccess::kRead && st.st_nlink != 1)) {
    ::close(fd);
    return fail(kErrorAccessDenied);
  }
  return install(fd);
}

DosFiles::Result DosFiles::create_new(std::string_view dos_name, uint8_t attributes) {
  if (dos_name.empty()) {
    return fail(kErrorPathNotFound);
  }
  const auto path = resolve(dos_name);
  if (!path) {
    return fail(kErrorPathNotFound);
  }
  if (first_free_slot() < 0) {
    return fail(kErrorTooManyOpen);
  }
  struct stat st {};
  if (::lstat(path->c_str(), &st) == 0) {
    return fail(kErrorFileExists);
  }
  // The DOS read-only attribute (bit 0) makes a file nobody may write; the archive bit has no
  // counterpart here and the file is a normal readable one.
  const mode_t mode = (attributes & 0x01) ? 0444 : 0666;
  os::NewFile created;
  if (!created.start(*path, mode, !faults_.no_unnamed_files)) {
    return fail(errno_to_dos(errno));
  }
  const Result r = install(created.fd());
  files_[r.value - kFirstHandle].created = std::move(created);
  return r;
}

uint16_t DosFiles::make_appear(OpenFile& file) {
  if (file.write_failed) {
    return kErrorWriteFault;
  }
  // A file that appeared meanwhile under that name stays as it is; ours is dropped, and
  // the name exists, as the caller wanted.
  const int err = file.created.finish();  // closes the descriptor
  file.fd = -1;
  return err == 0 || err == EEXIST ? 0 : kErrorWriteFault;
}

uint16_t DosFiles::close(uint16_t handle) {
  OpenFile* file = slot(handle);
  if (!file) {
    return fail(kErrorBadHandle).error;
  }
  const uint16_t error = file->created.started() ? make_appear(*file) : 0;
  release(*file);
  return error != 0 ? fail(error).error : 0;
}

void DosFiles::discard(uint16_t handle) {
  if (OpenFile* file = slot(handle)) {
    release(*file);
  }
}

bool DosFiles::drop_read_ahead(OpenFile& file) {
  const size_t unread = file.ahead.size() - file.ahead_pos;
  file.ahead.clear();
  file.ahead_pos = 0;
  if (unread == 0) {
    return true;
  }
  const off_t pos = ::lseek(file.fd, file.host_pos - static_cast<off_t>(unread), SEEK_SET);
  if (pos < 0) {
    return false;
  }
  file.host_pos = pos;
  return true;
}

DosFiles::Result DosFiles::read(uint16_t handle, uint8_t* dst, uint16_t count) {
  OpenFile* file = slot(handle);
  if (!file) {
    return fail(kErrorBadHandle);
  }
  if (faults_.reads_fail) {
    return fail(kErrorReadFault);
  }
  if (count > 0 && count <= file->ahead.size() - file->ahead_pos) {  // the common case
    std::memcpy(dst, file->ahead.data() + file->ahead_pos, count);
    file->ahead_pos += count;
    return {count, 0};
  }
  uint8_t* out = dst;
  size_t left = count;
  while (left > 0) {
    const size_t buffered = file->ahead.size() - file->ahead_pos;
    if (buffered > 0) {
      const size_t n = std::min(buffered, left);
      std::memcpy(out, file->ahead.data() + file->ahead_pos, n);
      file->ahead_pos += n;
      out += n;
      left -= n;
      continue;
    }
    // A large read goes straight to its destination; a small one fills the buffer.
    ssize_t n = 0;
    if (left >= kReadAhead) {
      n = ::read(file->fd, out, left);
      if (n > 0) {
        file->host_pos += n;
        out += n;
        left -= static_cast<size_t>(n);
      }
    } else {
      file->ahead.resize(kReadAhead);
      file->ahead_pos = 0;
      n = ::read(file->fd, file->ahead.data(), kReadAhead);
      file->ahead.resize(n > 0 ? static_cast<size_t>(n) : 0);
      file->host_pos += n > 0 ? n : 0;
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fail(kErrorAccessDenied);
    }
    if (n == 0) {
      break;
    }
  }
  return {static_cast<uint16_t>(count - left), 0};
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
  OpenFile* file = slot(handle);
  if (!file) {
    return fail(kErrorBadHandle);
  }
  if (faults_.writes_fail) {
    file->write_failed = true;
    return fail(kErrorWriteFault);
  }
  if (!drop_read_ahead(*file)) {
    file->write_failed = true;
    return fail(kErrorWriteFault);
  }
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(file->fd, src + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      file->write_failed = true;
      return fail(errno == EBADF ? kErrorAccessDenied : kErrorWriteFault);
    }
    done += static_cast<size_t>(n);
    file->host_pos += n;
  }
  return {static_cast<uint16_t>(done), 0};
}

DosFiles::SeekResult DosFiles::seek(uint16_t handle, int32_t distance, uint8_t method) {
  OpenFile* file = slot(handle);
  if (!file) {
    return {0, fail(kErrorBadHandle).error};
  }
  if (method == 0 || method == 1) {
    // Where the caller stands, and the span of the file the buffer holds.
    const off_t host = file->host_pos;
    const off_t window_start = host - static_cast<off_t>(file->ahead.size());
    const off_t here = window_start + static_cast<off_t>(file->ahead_pos);
    // Method 0 takes the distance as an unsigned 32-bit position.
    const off_t target = method == 0 ? static_cast<off_t>(static_cast<uint32_t>(distance))
                                     : here + static_cast<off_t>(distance);
    if (target < 0) {
      return {0, fail(kErrorAccessDenied).error};  // before the start: nothing moves
    }
    if (target >= window_start && target <= host) {
      file->ahead_pos = static_cast<size_t>(target - window_start);
      return {static_cast<uint32_t>(target), 0};
    }
    if (::lseek(file->fd, target, SEEK_SET) < 0) {
      return {0, fail(kErrorAccessDenied).error};
    }
    file->host_pos = target;
    file->ahead.clear();
    file->ahead_pos = 0;
    return {static_cast<uint32_t>(target), 0};
  }
  // From the end.
  const off_t pos = ::lseek(file->fd, static_cast<off_t>(distance), SEEK_END);
  if (pos < 0) {
    return {0, fail(kErrorAccessDenied).error};
  }
  file->host_pos = pos;
  file->ahead.clear();
  file->ahead_pos = 0;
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
