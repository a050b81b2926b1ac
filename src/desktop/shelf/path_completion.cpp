#include "desktop/shelf/path_completion.h"

#include <algorithm>

#include "platform/dos/dos_names.h"

namespace desktop {

std::filesystem::path expand_typed_path(std::string_view typed, const std::filesystem::path& home,
                                        const std::filesystem::path& base) {
  if (typed == "~") {
    return home;
  }
  if (typed.starts_with("~/")) {
    return home / std::string(typed.substr(2));
  }
  const std::filesystem::path path{std::string(typed)};
  return path.is_absolute() ? path : base / path;
}

std::vector<std::string> folders_in(const std::filesystem::path& folder, std::string_view prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  size_t looked_at = 0;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (++looked_at > 10 * kMaxListedFolders || names.size() >= kMaxListedFolders) {
      break;
    }
    const std::string name = it->path().filename().string();
    if (!name.starts_with(prefix) || (name.starts_with('.') && !prefix.starts_with('.'))) {
      continue;
    }
    std::error_code type_ec;
    if (std::filesystem::is_directory(it->path(), type_ec)) {  // a link to a folder is one
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> entry_named(const std::filesystem::path& folder, std::string_view name) {
  // The entry matched as DOS matches names (platform::same_dos_name): the exact one, else one
  // that differs only in case.
  std::error_code ec;
  if (std::filesystem::exists(std::filesystem::symlink_status(folder / name, ec))) {
    return std::string(name);
  }
  std::filesystem::directory_iterator it(folder, ec);
  size_t looked_at = 0;
  for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (++looked_at > 10 * kMaxListedFolders) {
      break;
    }
    std::string entry = it->path().filename().string();
    if (platform::same_dos_name(entry, name)) {
      return entry;
    }
  }
  return std::nullopt;
}

bool folder_holds(const std::filesystem::path& folder, std::string_view name) {
  return entry_named(folder, name).has_value();
}

Completion complete_path(std::string_view typed, const std::filesystem::path& home,
                         const std::filesystem::path& base) {
  Completion completion{std::string(typed), {}};
  std::string_view head;  // what stays as typed: up to the last '/'
  std::string_view part = typed;
  if (typed == "~") {
    completion.text = "~/";
    head = "~/";
    part = {};
  } else if (const size_t slash = typed.rfind('/'); slash != std::string_view::npos) {
    head = typed.substr(0, slash + 1);
    part = typed.substr(slash + 1);
  }
  const std::filesystem::path folder = head.empty() ? base : expand_typed_path(head, home, base);
  std::vector<std::string> names = folders_in(folder, part);
  if (names.empty()) {
    return completion;
  }
  if (names.size() == 1) {
    completion.text = std::string(head) + names.front() + "/";
    return completion;
  }
  // What the sorted names have in common is what the first and the last have.
  const std::string& first = names.front();
  const std::string& last = names.back();
  size_t common = 0;
  while (common < first.size() && common < last.size() && first[common] == last[common]) {
    ++common;
  }
  completion.text = std::string(head) + first.substr(0, common);
  completion.choices = std::move(names);
  return completion;
}

}  // namespace desktop
