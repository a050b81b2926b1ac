#include "desktop/fresh_setup.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "config/config.h"
#include "os/new_file.h"
#include "os/regular_file.h"
#include "os/write_all.h"

namespace desktop {

FreshSetup::FreshSetup(platform::Machine& machine, std::filesystem::path target)
    : target_(std::move(target)) {
  std::string pattern = (std::filesystem::temp_directory_path(ec_) / "vellaxo-setup-XXXXXX");
  if (::mkdtemp(pattern.data()) == nullptr) {
    os::write_all(STDERR_FILENO, "vellaxo: --setup: cannot make a folder in " + pattern + ": " +
                                     std::strerror(errno) + "\n");
    return;
  }
  folder_ = pattern;
  machine.dos().files().redirect(config::kConfigFile, folder_ / config::kConfigFile);
}

FreshSetup::~FreshSetup() {
  if (folder_.empty()) {
    return;
  }
  std::string reason;
  if (const auto bytes = os::read_regular_file(folder_ / config::kConfigFile, 64, &reason)) {
    if (const int err = os::replace_file(target_, *bytes); err != 0) {
      os::write_all(STDERR_FILENO,
                    "vellaxo: cannot write " + target_.string() + ": " + std::strerror(err) + "\n");
    }
  }
  std::filesystem::remove_all(folder_, ec_);
}

}  // namespace desktop
