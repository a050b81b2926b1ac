#include "tool_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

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
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    *error = "cannot read " + path.string() + ": " + (errno ? errno_text() : "cannot open it");
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  if (f.bad()) {
    *error = "cannot read " + path.string() + ": " + (errno ? errno_text() : "read error");
    return std::nullopt;
  }
  return bytes;
}

// Written beside the target and renamed onto it, so a failure leaves no half-written file.
bool write_output(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                  std::string* error) {
  std::filesystem::path temp = path;
  temp += ".tmp-vxtool";
  errno = 0;
  std::ofstream f(temp, std::ios::binary | std::ios::trunc);
  if (f) {
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    f.close();
  }
  std::error_code ec;
  if (!f) {
    *error = "cannot write " + path.string() + ": " + (errno ? errno_text() : "write error");
    std::filesystem::remove(temp, ec);
    return false;
  }
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    *error = "cannot write " + path.string() + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

}  // namespace vxtool
