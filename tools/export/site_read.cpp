#include "tools/export/site_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>

#include "tools/export/digest.h"

namespace vxexport {

std::vector<std::string> path_parts(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t slash = path.find('/', start);
    parts.emplace_back(path.substr(start, slash - start));
    if (slash == std::string_view::npos) {
      return parts;
    }
    start = slash + 1;
  }
}

std::optional<os::UniqueFd> open_inside(int root, std::string_view path, std::string* why) {
  const std::vector<std::string> parts = path_parts(path);
  os::UniqueFd dir(::dup(root));
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    os::UniqueFd next(
        ::openat(dir.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      *why = errno == ENOENT ? "missing" : "not a plain folder";
      return std::nullopt;
    }
    dir = std::move(next);
  }
  os::UniqueFd file(
      ::openat(dir.get(), parts.back().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!file.valid()) {
    *why = errno == ENOENT ? "missing" : "not a plain file";
    return std::nullopt;
  }
  if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *why = "not a plain file";
    return std::nullopt;
  }
  return file;
}

std::optional<FileRead> read_file(int fd, bool keep, uint64_t limit) {
  FileRead r;
  Sha256 digest;
  std::vector<uint8_t> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return std::nullopt;
    }
    if (n == 0) {
      break;
    }
    const std::span<const uint8_t> got(buffer.data(), static_cast<size_t>(n));
    digest.add(got);
    r.size += static_cast<uint64_t>(n);
    if (keep) {
      if (r.size > limit) {
        return std::nullopt;
      }
      r.bytes.insert(r.bytes.end(), got.begin(), got.end());
    }
  }
  r.sha256 = digest.hex();
  return r;
}

std::optional<std::string> read_list(int root, std::string_view path, std::string* why) {
  const auto fd = open_inside(root, path, why);
  if (!fd) {
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd->get(), &st) != 0) {
    *why = "cannot be read";
    return std::nullopt;
  }
  if (static_cast<uint64_t>(st.st_size) > kMaxListBytes) {
    *why = "larger than any site's (" + std::to_string(st.st_size) + " bytes)";
    return std::nullopt;
  }
  // A file that grows while it is read stops at the bound all the same.
  auto got = read_file(fd->get(), true, kMaxListBytes);
  if (!got) {
    *why = "cannot be read, or grew past what any site's holds";
    return std::nullopt;
  }
  return std::string(got->bytes.begin(), got->bytes.end());
}

}  // namespace vxexport
