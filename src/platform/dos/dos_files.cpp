#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "os/new_file.h"
#include "platform/dos/dos_names.h"
#include "platform/real_memory.h"

namespace platform {
namespace {

constexpr uint16_t kFirstHandle = 5;
// Bytes read ahead per host read at most: the directory of a large container is read one
// byte per call, so this many calls cost one system call. The first fill after an open or
// a seek away asks for kFirstFill, each further one twice as much: a program that reads a
// few bytes and moves on (the container's header and a short directory) has the kernel
// copy no more than that.
constexpr size_t kReadAhead = 64 * 1024;
constexpr size_t kFirstFill = 4 * 1024;
// A read of this many bytes or more, with nothing read ahead, goes straight to its
// destination: reading ahead would add a copy and no saving.
constexpr size_t kDirectRead = 4 * 1024;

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

// One component naming an entry of the current directory: no separator, not "." or "..",
// no NUL (which would end the host's name early).
bool is_plain_name(std::string_view name) {
  return name != "." && name != ".." &&
         name.find_first_of(std::string_view("\\/\0", 3)) == std::string_view::npos;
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

DosFiles::DosFiles(std::filesystem::path current_directory, Clock clock)
    : cwd_(std::move(current_directory)),
      cwd_prefix_((cwd_ / "x").string()),
      clock_(std::move(clock)),
      files_(kMaxHandles) {
  cwd_prefix_.pop_back();  // what cwd_ / name spells before the name
}

DosFiles::~DosFiles() {
  // A file created new and never closed never appears.
  for (OpenFile& file : files_) {
    release(file);
  }
  if (kept_.fd >= 0) {
    ::close(kept_.fd);
  }
}

DosFiles::Identity DosFiles::Identity::of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_mode, st.st_uid, st.st_gid, st.st_ctim, st.st_size};
}

bool DosFiles::Identity::operator==(const Identity& other) const {
  return device == other.device && inode == other.inode && mode == other.mode &&
         owner == other.owner && group == other.group && changed.tv_sec == other.changed.tv_sec &&
         changed.tv_nsec == other.changed.tv_nsec && size == other.size;
}

DosFiles::KeptFile DosFiles::take_kept(const std::string& path) {
  if (kept_.fd < 0 || kept_.path != path) {
    return {};
  }
  KeptFile kept = std::exchange(kept_, KeptFile{});
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && Identity::of(st) == kept.identity) {
    return kept;
  }
  ::close(kept.fd);
  return {};
}

void DosFiles::keep(OpenFile& file) {
  if (kept_.fd >= 0) {
    ::close(kept_.fd);
  }
  kept_ = KeptFile{file.fd, std::move(file.kept_path), file.identity, file.seen_us,
                   std::move(file.copy)};
  file.fd = -1;
}

void DosFiles::copy_whole(OpenFile& file) const {
  const Identity& id = file.identity;
  if (!clock_ || id.size < 0 || static_cast<uint64_t>(id.size) > copies_.max_bytes ||
      clock_() - file.seen_us < copies_.settled_us) {
    return;
  }
  const auto size = static_cast<size_t>(id.size);
  Copy copy{std::shared_ptr<uint8_t[]>(new uint8_t[size]), size};  // left unset: all read below
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(file.fd, copy.bytes.get() + got, size - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return;
    }
    got += static_cast<size_t>(n);
  }
  // Still the file that was opened: nothing changed it while it was read.
  struct stat st {};
  if (::fstat(file.fd, &st) == 0 && Identity::of(st) == id) {
    file.copy = std::move(copy);
  }
}

void DosFiles::drop_held_bytes(const Identity& written) {
  auto same = [&written](const Identity& id) {
    return id.device == written.device && id.inode == written.inode;
  };
  if (same(kept_.identity)) {
    kept_.copy = Copy{};
  }
  for (OpenFile& file : files_) {
    if (same(file.identity)) {
      drop_read_ahead(file);
      file.copy = Copy{};  // host_pos stays where the caller stands
    }
  }
}

size_t DosFiles::copied_bytes() const {
  size_t bytes = kept_.copy.bytes ? kept_.copy.size : 0;
  for (const OpenFile& file : files_) {
    bytes += file.copy.bytes ? file.copy.size : 0;
  }
  return bytes;
}

size_t DosFiles::open_handle_count() const {
  return static_cast<size_t>(
      std::count_if(files_.begin(), files_.end(), [](const OpenFile& f) { return f.fd >= 0; }));
}

bool DosFiles::redirected(std::string_view dos_name) const {
  return std::any_of(redirects_.begin(), redirects_.end(),
                     [dos_name](const auto& r) { return same_dos_name(dos_name, r.first); });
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
  // A free slot is as release() left it, or as it was made: nothing to reset.
  OpenFile& file = files_[static_cast<size_t>(free_slot)];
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
  // A name of the current directory, spelt as its entry is, is what resolve() finds first:
  // opened at once, it costs no look-up of its own. Any failure goes the long way.
  const bool plain = is_plain_name(dos_name) && !redirected(dos_name);
  std::optional<std::filesystem::path> path;
  if (!plain) {
    path = resolve(dos_name);
    if (!path) {
      return fail(kErrorPathNotFound);
    }
  }
  if (first_free_slot() < 0) {
    return fail(kErrorTooManyOpen);
  }
  const std::string plain_path = plain ? cwd_prefix_ + std::string(dos_name) : std::string();
  // Only what was opened for reading by its plain name is kept at its close.
  const bool keepable = plain && access == DosAccess::kRead;
  if (keepable) {
    if (KeptFile kept = take_kept(plain_path); kept.fd >= 0) {
      const Result r = install(kept.fd);
      OpenFile& file = files_[r.value - kFirstHandle];
      file.kept_path = std::move(kept.path);
      file.identity = kept.identity;
      file.seen_us = kept.seen_us;
      file.copy = std::move(kept.copy);
      if (!file.copy.bytes) {
        copy_whole(file);
      }
      return r;
    }
  }
  // A file opened for writing is never reached through a link. O_NONBLOCK keeps a FIFO
  // from holding the open; only regular files are taken.
  const int flags = (access == DosAccess::kRead    ? O_RDONLY
                     : access == DosAccess::kWrite ? O_WRONLY | O_NOFOLLOW
                                                   : O_RDWR | O_NOFOLLOW) |
                    O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  int fd = plain ? ::open(plain_path.c_str(), flags) : -1;
  const bool opened_plain = fd >= 0;
  if (fd < 0) {
    if (!path) {
      path = resolve(dos_name);
    }
    if (!path) {
      return fail(kErrorPathNotFound);
    }
    fd = ::open(path->c_str(), flags);
    if (fd < 0) {
      return fail(errno == ELOOP ? kErrorAccessDenied : errno_to_dos(errno));
    }
  }
  // A file with a second name (a hard link, maybe to a file outside the folder) is never
  // written in place.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      (access != DosAccess::kRead && st.st_nlink != 1)) {
    ::close(fd);
    return fail(kErrorAccessDenied);
  }
  const Result r = install(fd);
  OpenFile& file = files_[r.value - kFirstHandle];
  file.identity = Identity::of(st);
  if (keepable && opened_plain) {
    file.kept_path = plain_path;
    file.seen_us = clock_ ? clock_() : 0;
  }
  return r;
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
  if (!file->kept_path.empty()) {
    keep(*file);
  }
  release(*file);
  return error != 0 ? fail(error).error : 0;
}

void DosFiles::discard(uint16_t handle) {
  if (OpenFile* file = slot(handle)) {
    release(*file);
  }
}

void DosFiles::forget_read_ahead(OpenFile& file) {
  file.ahead_pos = 0;
  file.ahead_end = 0;
  file.next_fill = kFirstFill;
}

void DosFiles::drop_read_ahead(OpenFile& file) {
  file.host_pos -= static_cast<off_t>(file.ahead_end - file.ahead_pos);
  forget_read_ahead(file);
}

DosFiles::Result DosFiles::read(uint16_t handle, uint8_t* dst, uint16_t count) {
  OpenFile* file = slot(handle);
  if (!file) {
    return fail(kErrorBadHandle);
  }
  if (faults_.reads_fail) {
    return fail(kErrorReadFault);
  }
  if (file->copy.bytes) {  // the whole file in memory
    const uint64_t pos = static_cast<uint64_t>(file->host_pos);
    const size_t n = pos >= file->copy.size ? 0 : std::min<size_t>(count, file->copy.size - pos);
    if (n > 0) {
      std::memcpy(dst, file->copy.bytes.get() + pos, n);
    }
    file->host_pos += static_cast<int64_t>(n);
    return {static_cast<uint16_t>(n), 0};
  }
  if (count > 0 && count <= file->ahead_end - file->ahead_pos) {  // the common case
    std::memcpy(dst, file->ahead.get() + file->ahead_pos, count);
    file->ahead_pos += count;
    return {count, 0};
  }
  uint8_t* out = dst;
  size_t left = count;
  while (left > 0) {
    const size_t buffered = file->ahead_end - file->ahead_pos;
    if (buffered > 0) {
      const size_t n = std::min(buffered, left);
      std::memcpy(out, file->ahead.get() + file->ahead_pos, n);
      file->ahead_pos += n;
      out += n;
      left -= n;
      continue;
    }
    // A large read goes straight to its destination; a small one fills the buffer.
    ssize_t n = 0;
    if (left >= kDirectRead) {
      // The buffer's bytes, all read, no longer stand right before host_pos.
      file->ahead_pos = 0;
      file->ahead_end = 0;
      n = ::pread(file->fd, out, left, file->host_pos);
      if (n > 0) {
        file->host_pos += n;
        out += n;
        left -= static_cast<size_t>(n);
      }
    } else {
      if (!file->ahead) {
        file->ahead.reset(new uint8_t[kReadAhead]);  // left unset: only filled bytes are read
      }
      const size_t fill = std::clamp(file->next_fill, kFirstFill, kReadAhead);
      file->next_fill = std::min(fill * 2, kReadAhead);
      file->ahead_pos = 0;
      n = ::pread(file->fd, file->ahead.get(), fill, file->host_pos);
      file->ahead_end = n > 0 ? static_cast<size_t>(n) : 0;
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

std::optional<DosFiles::InPlace> DosFiles::read_in_place(uint16_t handle, uint16_t count) {
  OpenFile* file = slot(handle);
  if (!file || !file->copy.bytes || faults_.reads_fail) {
    return std::nullopt;
  }
  const auto pos = static_cast<uint64_t>(file->host_pos);
  if (pos >= file->copy.size || file->copy.size - pos < count) {
    return std::nullopt;
  }
  file->host_pos += count;
  return InPlace{file->copy.bytes, file->copy.bytes.get() + pos};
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
  drop_held_bytes(file->identity);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::pwrite(file->fd, src + done, count - done, file->host_pos);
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
    const off_t window_start = host - static_cast<off_t>(file->ahead_end);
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
    file->host_pos = target;
    forget_read_ahead(*file);
    return {static_cast<uint32_t>(target), 0};
  }
  // From the end.
  const off_t pos = file->copy.bytes
                        ? static_cast<off_t>(file->copy.size) + static_cast<off_t>(distance)
                        : ::lseek(file->fd, static_cast<off_t>(distance), SEEK_END);
  if (pos < 0) {
    return {0, fail(kErrorAccessDenied).error};
  }
  file->host_pos = pos;
  forget_read_ahead(*file);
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
