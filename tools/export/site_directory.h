#pragma once
// The export's output folder. Every file is written whole or not at all (os::NewFile in a
// descriptor of the folder, put in place of what stood at its name when complete), never
// through a symbolic link, and only under plain names: a name with a path separator, a
// leading dot or a NUL is refused, so nothing from a container can reach outside.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "os/new_file.h"
#include "os/unique_fd.h"
#include "tools/export/digest.h"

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
  SiteDirectory(SiteDirectory&& other) noexcept = default;
  SiteDirectory(const SiteDirectory&) = delete;
  SiteDirectory& operator=(const SiteDirectory&) = delete;
  SiteDirectory& operator=(SiteDirectory&&) = delete;

  // Writes `bytes` as `name`. Throws std::runtime_error on a refused name or a failed write.
  void write(std::string_view name, std::string_view bytes);
  void write(std::string_view name, const std::vector<uint8_t>& bytes);

  // A file written in pieces, for one too large to be held whole: it takes its name at
  // commit(); destroyed before that, it never appears. Throws as write() does.
  class Stream {
   public:
    Stream(Stream&& other) noexcept = default;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    Stream& operator=(Stream&&) = delete;
    void write(std::string_view bytes);
    void commit();

   private:
    friend class SiteDirectory;
    Stream(SiteDirectory& site, std::string name, os::NewFile file)
        : site_(&site), name_(std::move(name)), file_(std::move(file)) {}
    SiteDirectory* site_;
    std::string name_;
    os::NewFile file_;  // abandoned, never appearing, when the stream goes uncommitted
    Sha256 digest_;
    uint64_t size_ = 0;
  };
  Stream open_stream(std::string_view name);

  // Whether `name` is one this folder accepts.
  static bool plain_name(std::string_view name);

  // The folder `name` below this one (a plain name), created when missing, opened without
  // following a link; written the same way, its files listed with this folder's.
  SiteDirectory subfolder(std::string_view name);
  // Every file written through this folder and its subfolders so far, by path.
  std::vector<SiteFile> files() const;

  const std::filesystem::path& path() const { return path_; }

 private:
  // The file that is to be `name` (a plain name), started in the folder.
  os::NewFile start_file(std::string_view name);
  // Writes all of `bytes` into `file`, or abandons it and throws.
  static void write_all(os::NewFile& file, const std::string& name, std::string_view bytes);
  // Puts the finished `file` in place of what stood at `name`, or throws (the file is gone).
  static void name_file(os::NewFile& file, const std::string& name);
  SiteDirectory(std::filesystem::path path, os::UniqueFd fd, std::string prefix,
                std::shared_ptr<std::map<std::string, SiteFile>> written)
      : path_(std::move(path)),
        fd_(std::move(fd)),
        prefix_(std::move(prefix)),
        written_(std::move(written)) {}
  // Lists `name` among the files written, with its size and SHA-256.
  void record(const std::string& name, uint64_t size, std::string sha256);

  std::filesystem::path path_;
  os::UniqueFd fd_;
  std::string prefix_;  // "folder/" below the top folder
  std::shared_ptr<std::map<std::string, SiteFile>> written_ =
      std::make_shared<std::map<std::string, SiteFile>>();
};

}  // namespace vxexport
