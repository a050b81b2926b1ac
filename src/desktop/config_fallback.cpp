#include "desktop/config_fallback.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "desktop/key_hash.h"
#include "os/regular_file.h"
#include "os/user_folders.h"
#include "platform/dos/dos_files.h"

namespace desktop {
namespace {

constexpr size_t kConfigBytes = 3;
constexpr size_t kMaxStemChars = 40;

bool folder_is_writable(const std::filesystem::path& folder) {
  // Tried, not asked: permissions alone do not tell (root, a read-only mount).
  std::string probe = (folder / ".vellaxo-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

std::optional<std::filesystem::path> state_folder() {
  if (const auto state = os::xdg_folder("XDG_STATE_HOME", ".local/state")) {
    return *state / "vellaxo";
  }
  return std::nullopt;
}

std::string config_fallback_name(const std::filesystem::path& container_path) {
  std::string stem;
  for (const char c : container_path.parent_path().filename().string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    if (stem.size() < kMaxStemChars) {
      stem.push_back(plain ? c : '_');
    }
  }
  if (stem.empty() || stem.front() == '.') {
    stem.insert(stem.begin(), 'x');
  }
  // The hash of the path's bytes: two issues with the same folder name stay apart.
  return stem + "-" + key_hash(container_path.string()) + ".cfg";
}

std::optional<std::filesystem::path> config_fallback(
    const std::filesystem::path& folder, const std::string& container_name,
    const std::string& config_name, const std::optional<std::filesystem::path>& state) {
  const platform::DosFiles files(folder);
  const std::optional<std::filesystem::path> existing = files.resolve(config_name);
  std::error_code ec;
  // The file itself, never what a link in its place points to. One with more links than its
  // name (a hard link to a file elsewhere) is never written in place.
  struct stat st {};
  const bool has_config = existing && ::lstat(existing->c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (has_config) {
    const int fd = ::open(existing->c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd >= 0) {
      const bool in_place = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
      ::close(fd);
      if (in_place) {
        return std::nullopt;  // read and written where it is
      }
    }
  } else if (folder_is_writable(folder)) {
    return std::nullopt;
  }
  if (!state) {
    return std::nullopt;
  }
  const std::filesystem::path container =
      std::filesystem::absolute(files.resolve(container_name).value_or(folder / container_name), ec)
          .lexically_normal();
  const std::filesystem::path target = *state / config_fallback_name(container);
  if (has_config && !std::filesystem::exists(target, ec)) {
    // The folder's own answers, carried over once: from the file itself, a regular one, not
    // through a link that took its place meanwhile.
    std::string reason;
    os::RegularFile file;
    char bytes[kConfigBytes] = {};
    if (file.open(*existing, UINT64_MAX, &reason, true) &&
        ::pread(file.fd(), bytes, kConfigBytes, 0) == static_cast<ssize_t>(kConfigBytes)) {
      os::write_file_atomically(target, std::string_view(bytes, kConfigBytes), &reason);
    }
  }
  std::filesystem::create_directories(*state, ec);
  return target;
}

}  // namespace desktop
