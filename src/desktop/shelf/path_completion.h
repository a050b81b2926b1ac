#pragma once
// Paths as a user types them on the issue shelf's line: "~" and "~/..." start at the home
// folder, other relative paths at the folder the reader was started in. Tab completes the
// last part of the line to the names of the folders that begin so (hidden folders only when
// the part begins with a dot): one folder gives its whole name and a '/', several give
// what they have in common and are listed.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

// Where a typed path points (UTF-8 as typed; the bytes are the path's own).
std::filesystem::path expand_typed_path(std::string_view typed, const std::filesystem::path& home,
                                        const std::filesystem::path& base);

// The names of the folders in `folder` that begin with `prefix`, sorted; at most
// kMaxListedFolders (a huge folder is listed in part, never read to its end).
inline constexpr size_t kMaxListedFolders = 2000;
std::vector<std::string> folders_in(const std::filesystem::path& folder, std::string_view prefix);

// The name of the entry of `folder` called `name` in any case of its letters (as an issue's
// container is looked for), when there is one; looks at no more entries than folders_in does.
std::optional<std::string> entry_named(const std::filesystem::path& folder, std::string_view name);
// Whether there is one.
bool folder_holds(const std::filesystem::path& folder, std::string_view name);

struct Completion {
  std::string text;                  // the line after Tab
  std::vector<std::string> choices;  // the matching folders, when more than one
};
Completion complete_path(std::string_view typed, const std::filesystem::path& home,
                         const std::filesystem::path& base);

}  // namespace desktop
