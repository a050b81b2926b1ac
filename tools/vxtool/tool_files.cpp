#include "tool_files.h"

#include "output_file.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <cstring>

namespace vxtool {

std::string errno_text() {
  return std::strerror(errno);
}

std::optional<std::vector<uint8_t>> read_input_file(const std::filesystem::path& path,
                                                    std::string* error) {
  std::string reason;
  auto bytes = platform::read_regular_file(path, platform::kMaxInputFileBytes, &reason);
  if (!bytes) {
    *error = "cannot read " + path.string() + ": " + reason;
  }
  return bytes;
}

bool write_output(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                  std::string* error) {
  return write_output_file(path, bytes, error);
}

}  // namespace vxtool
