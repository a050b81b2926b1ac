#include "tools/files/output_folder.h"

#include "tools/files/output_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "os/new_file.h"
#include "os/unique_fd.h"

namespace toolfiles {
namespace {

namespace fs = std::filesystem;

// A new folder with a hidden name for `target`'s files inside `where` (".NAME.vxtool-PID-N",
// os::hidden_name_beside); empty on failure.
fs::path make_hidden_folder(const fs::path& where, const fs::path& target) {
  for (uint64_t attempt = 0; attempt < 100; ++attempt) {
    const fs::path candidate = os::hidden_name_beside(where / target.filename(), "vxtool", attempt);
    if (::mkdir(candidate.c_str(), 0777) == 0) {
      return candidate;
    }
    if (errno != EEXIST) {
      break;
    }
  }
  return {};
}

}  // namespace

OutputFolder::OutputFolder(fs::path target, Existing existing)
    : target_(std::move(target).lexically_normal()), existing_(existing) {
  if (!target_.has_filename() && target_.has_parent_path()) {
    target_ = target_.parent_path();  // "out/" is "out"
  }
}

OutputFolder::~OutputFolder() {
  discard();
}

void OutputFolder::discard() {
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove_all(temp_, ec);  // links inside are removed, never followed
    temp_.clear();
  }
}

std::string OutputFolder::as_in_target(std::string message) const {
  const std::string from = temp_.string();
  if (from.empty()) {
    return message;
  }
  for (size_t at = message.find(from); at != std::string::npos; at = message.find(from, at + 1)) {
    message.replace(at, from.size(), target_.string());
  }
  return message;
}

bool OutputFolder::open(std::string* error) {
  discard();
  const auto fail = [&](const std::string& reason) {
    *error = "cannot write into " + target_.string() + ": " + reason;
    return false;
  };
  std::string parents_error;
  if (!output_parents_hold_no_link(target_, &parents_error)) {
    *error = parents_error;
    return false;
  }
  struct stat st {};
  const bool exists = ::lstat(target_.c_str(), &st) == 0;
  if (exists && S_ISLNK(st.st_mode)) {
    return fail("it is a symbolic link");
  }
  if (exists && !S_ISDIR(st.st_mode)) {
    return fail("it exists and is not a folder");
  }
  std::error_code ec;
  const bool replaced = existing_ == Existing::kMustBeEmpty;
  if (exists && replaced && !fs::is_empty(target_, ec)) {
    return fail("it exists and is not an empty folder");
  }
  // An existing folder holds the hidden one (the same file system, whoever owns the folder
  // above); a new one, or one replaced whole, is made beside it and renamed into place.
  fs::path where = target_;
  if (!exists || replaced) {
    where = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    fs::create_directories(where, ec);
    if (ec) {
      return fail(ec.message());
    }
  }
  temp_ = make_hidden_folder(where, target_);
  if (temp_.empty()) {
    return fail(std::strerror(errno));
  }
  return true;
}

bool OutputFolder::commit(std::string* error) {
  const auto fail = [&](const std::string& reason) {
    *error = "cannot write into " + target_.string() + ": " + reason;
    discard();
    return false;
  };
  if (temp_.empty()) {
    return fail("nothing was written");
  }
  if (existing_ == Existing::kMustBeEmpty) {
    // The whole folder takes the target's place: rename replaces an empty folder, and fails
    // on one that holds anything.
    if (::rename(temp_.c_str(), target_.c_str()) == 0) {
      temp_.clear();
      return true;
    }
    return fail(errno == ENOTEMPTY || errno == EEXIST ? "it is no longer an empty folder"
                                                      : std::strerror(errno));
  }
  if (temp_.parent_path() != target_) {
    // Beside the target: the whole folder takes its name, unless something took it since.
    if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
      temp_.clear();
      return true;
    }
    if (errno != EEXIST && errno != ENOTEMPTY) {
      return fail(std::strerror(errno));
    }
  }
  // Into the existing folder, entry by entry, never through a link standing at its name.
  const os::UniqueFd target(
      ::open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!target.valid()) {
    return fail(errno == ELOOP || errno == ENOTDIR ? "it is a symbolic link or no folder"
                                                   : std::strerror(errno));
  }
  const os::UniqueFd source(::open(temp_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!source.valid()) {
    return fail(std::strerror(errno));
  }
  std::vector<std::string> names;
  if (DIR* dir = ::fdopendir(::dup(source.get()))) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    ::closedir(dir);
  }
  // A folder standing at an output's name cannot be replaced: that fails before anything
  // is moved, not half-way.
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(target.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(st.st_mode)) {
      return fail(name + ": a folder stands at that name");
    }
  }
  for (const std::string& name : names) {
    if (::renameat(source.get(), name.c_str(), target.get(), name.c_str()) != 0) {
      return fail(name + ": " + std::strerror(errno));
    }
  }
  discard();
  return true;
}

}  // namespace toolfiles
