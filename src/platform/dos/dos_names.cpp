#include "platform/dos/dos_names.h"

#include <string>

namespace platform {
namespace {

char fold(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

bool same_dos_name(std::string_view a, std::string_view b) {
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

std::optional<std::filesystem::path> find_dos_name(const std::filesystem::path& folder,
                                                   std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exact = folder / name;
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) {
    return exact;
  }
  std::optional<std::string> first;
  for (auto it = std::filesystem::directory_iterator(folder, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (same_dos_name(entry, name) && (!first || entry < *first)) {
      first = std::move(entry);
    }
  }
  if (!first) {
    return std::nullopt;
  }
  return folder / *first;
}

}  // namespace platform
