#pragma once
// The export's output folder. Every file is written whole or not at all (a temporary file in
// the folder, then renamed over the final name), through a descriptor of the folder, never
// through a symbolic link, and only under plain names: a name with a path separator, a
// leading dot or a NUL is refused, so nothing from a container can reach outside.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vxexport {

class SiteDirectory {
 public:
  // Opens (creating it and its parents when missing) the folder. Throws std::runtime_error.
  explicit SiteDirectory(const std::filesystem::path& path);
  ~SiteDirectory();
  SiteDirectory(const SiteDirectory&) = delete;
  SiteDirectory& operator=(const SiteDirectory&) = delete;

  // Writes `bytes` as `name`. Throws std::runtime_error on a refused name or a failed write.
  void write(std::string_view name, std::string_view bytes);
  void write(std::string_view name, const std::vector<uint8_t>& bytes);

  // Whether `name` is one this folder accepts.
  static bool plain_name(std::string_view name);

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
  uint32_t counter_ = 0;
};

}  // namespace vxexport
