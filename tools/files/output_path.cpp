#include "tools/files/output_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "os/unique_fd.h"

namespace toolfiles {

bool output_parents_hold_no_link(const std::filesystem::path& target, std::string* error) {
  const std::filesystem::path parent = target.lexically_normal().parent_path();
  os::UniqueFd dir(::open(parent.is_absolute() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  std::filesystem::path so_far = parent.is_absolute() ? "/" : "";
  for (const std::filesystem::path& part : parent.relative_path()) {
    if (part.empty() || part == ".") {
      continue;
    }
    so_far /= part;
    struct stat st {};
    if (!dir.valid() || ::fstatat(dir.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return true;  // missing from here on: made as folders, or the write fails there
    }
    // The system's own: a root's link right under the root folder, where no issue unpacks.
    const bool system_link = S_ISLNK(st.st_mode) && st.st_uid == 0 && parent.is_absolute() &&
                             so_far.parent_path() == "/";
    if (S_ISLNK(st.st_mode) && !system_link) {
      *error = "cannot write " + target.string() + ": " + so_far.string() +
               " is a symbolic link (name the folder it points to)";
      return false;
    }
    dir.reset(::openat(dir.get(), part.c_str(),
                       O_PATH | O_DIRECTORY | O_CLOEXEC | (system_link ? 0 : O_NOFOLLOW)));
    if (!dir.valid() && errno != ENOENT) {
      *error =
          "cannot write " + target.string() + ": " + so_far.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace toolfiles
