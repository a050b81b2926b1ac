#include "scratch_folder.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "container/container.h"
#include "os/new_file.h"

namespace rig {

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::error_code ec;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  std::string pattern = ((ec ? std::filesystem::path("/tmp") : temp) / prefix).string() + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "cannot make a folder like " + pattern);
  }
  path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

ContainerCopy::ContainerCopy(std::span<const uint8_t> container) : folder_("vx-issue") {
  const int err = os::create_new_file(folder_.path() / container::kContainerFile, container);
  if (err != 0) {
    throw std::system_error(err, std::generic_category(),
                            "cannot copy the container to " + folder_.path().string());
  }
}

}  // namespace rig
