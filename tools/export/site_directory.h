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

  // A file written in pieces, for one too large to be held whole: it takes its name at
  // commit(); destroyed before that, it never appears. Throws as write() does.
  class Stream {
   public:
    ~Stream();
    Stream(Stream&& other) noexcept;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    Stream& operator=(Stream&&) = delete;
    void write(std::string_view bytes);
    void commit();

   private:
    friend class SiteDirectory;
    Stream(SiteDirectory& site, std::string name, std::string temp, int fd)
        : site_(&site), name_(std::move(name)), temp_(std::move(temp)), fd_(fd) {}
    SiteDirectory* site_;
    std::string name_;
    std::string temp_;
    int fd_;
  };
  Stream open_stream(std::string_view name);

  // Whether `name` is one this folder accepts.
  static bool plain_name(std::string_view name);

  const std::filesystem::path& path() const { return path_; }

 private:
  // A new file under a temporary name of our own; its descriptor.
  int create_temporary(std::string& temp);
  // Names the finished temporary file `name`, replacing what stood there.
  void name_file(int out, const std::string& temp, const std::string& name);
  // Writes all of `bytes`, or removes the temporary file and throws.
  void write_all(int out, const std::string& temp, const std::string& name, std::string_view bytes);

  std::filesystem::path path_;
  int fd_ = -1;
  uint32_t counter_ = 0;
};

}  // namespace vxexport
