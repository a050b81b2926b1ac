#include "input_file.h"

#include <cerrno>
#include <cstring>

#include "os/regular_file.h"

namespace toolfiles {

std::string errno_text() {
  return std::strerror(errno);
}

std::optional<std::vector<uint8_t>> read_input_file(const std::filesystem::path& path,
                                                    std::string* error) {
  std::string reason;
  auto bytes = os::read_regular_file(path, os::kMaxInputFileBytes, &reason);
  if (!bytes) {
    *error = "cannot read " + path.string() + ": " + reason;
  }
  return bytes;
}

}  // namespace toolfiles
