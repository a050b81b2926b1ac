#pragma once
// The export's output folder. Every file is written whole or not at all (a temporary file in
// the folder, then renamed over the final name), through a descriptor of the folder, never
// through a symbolic link, and only under plain names: a name with a path separator, a
// leading dot or a NUL is refused, so nothing from a container can reach outside.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vxexport {

// A file the site holds: its path below the top folder ("name" or "folder/name"), its size
// and SHA-256 as written.
struct SiteFile {
  std::string path;
  uint64_t size = 0;
  std::string sha256;
};

class SiteDirectory {
 public:
  // Opens (creating it and its parents when missing) the folder. Throws std::runtime_error.
  explicit SiteDirectory(const std::filesystem::path& path);
  ~SiteDirectory();
  SiteDirectory(SiteDirectory&& other) noexcept;
  SiteDirectory(const SiteDirectory&) = delete;
  SiteDirectory& operator=(const SiteDirectory&) = delete;
  SiteDirectory& operator=(SiteDirectory&&) = delete;

  // Writes `bytes` as `name`. Throws std::runtime_error on a refused name or a failed write.
  void write(std::string_view name, std::string_view bytes);
  void write(std::string_view name, const std::vector<uint8_t>& bytes);

  // Whether `name` is one this folder accepts.
  static bool plain_name(std::string_view name);

  // The folder `name` below this one (a plain name), created when missing, opened without
  // following a link; written the same way, its files listed with this folder's.
  SiteDirectory subfolder(std::string_view name);
  // Every file written through this folder and its subfolders so far, by path.
  std::vector<SiteFile> files() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  SiteDirectory(std::filesystem::path path, int fd, std::string prefix,
                std::shared_ptr<std::map<std::string, SiteFile>> written)
      : path_(std::move(path)), fd_(fd), prefix_(std::move(prefix)), written_(std::move(written)) {}
  void record(const std::string& name, std::string_view bytes);

  std::filesystem::path path_;
  int fd_ = -1;
  uint32_t counter_ = 0;
  std::string prefix_;  // "folder/" below the top folder
  std::shared_ptr<std::map<std::string, SiteFile>> written_ =
      std::make_shared<std::map<std::string, SiteFile>>();
};

}  // namespace vxexport
