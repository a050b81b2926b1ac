#include "os/user_folders.h"

#include <cstdlib>

namespace os {
namespace {

std::optional<std::filesystem::path> absolute_variable(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || value[0] != '/') {
    return std::nullopt;
  }
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> home_folder() {
  return absolute_variable("HOME");
}

std::optional<std::filesystem::path> xdg_folder(const char* variable, std::string_view in_home) {
  if (std::optional<std::filesystem::path> set = absolute_variable(variable)) {
    return set;
  }
  if (std::optional<std::filesystem::path> home = home_folder()) {
    return *home / in_home;
  }
  return std::nullopt;
}

}  // namespace os
