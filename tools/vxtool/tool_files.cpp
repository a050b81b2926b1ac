#include "tool_files.h"

#include "container/directory_reader.h"
#include "output_file.h"

#include <cerrno>
#include <cstring>

namespace vxtool {

std::string errno_text() {
  return std::strerror(errno);
}

std::optional<std::vector<uint8_t>> read_input_file(const std::filesystem::path& path,
                                                    std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *error = "cannot read " + path.string() + ": it is a folder";
    return std::nullopt;
  }
  errno = 0;
  std::optional<std::vector<uint8_t>> bytes = container::read_host_file(path);
  if (!bytes) {
    *error = "cannot read " + path.string() + ": " + (errno ? errno_text() : "cannot open it");
  }
  return bytes;
}

bool write_output(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                  std::string* error) {
  return write_output_file(path, bytes, error);
}

}  // namespace vxtool
