#include "desktop/settings_place.h"

#include "desktop/config_fallback.h"
#include "desktop/settings_schema.h"

namespace desktop {

SettingsPlace settings_place(const std::filesystem::path& program_folder,
                             const std::optional<std::filesystem::path>& config) {
  namespace fs = std::filesystem;
  SettingsPlace place;
  std::error_code ec;
  const fs::path beside = program_folder / kPortableSettingsName;
  if (!program_folder.empty() && fs::exists(fs::symlink_status(beside, ec))) {
    place.portable = true;
    place.settings = beside;
    place.state = program_folder / kPortableStateName;
  } else {
    place.settings = xdg_settings_path();
    place.state = state_folder();
  }
  if (config) {
    place.settings = fs::absolute(*config, ec);
  }
  return place;
}

std::filesystem::path running_program_folder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : program.parent_path();
}

}  // namespace desktop
