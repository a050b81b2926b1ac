// Whole-or-nothing writes into one folder through its descriptor.

#include "site_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

#include "digest.h"
#include "os/write_all.h"

namespace vxexport {
namespace {

std::runtime_error failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

SiteDirectory::SiteDirectory(const std::filesystem::path& path) : path_(path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    throw failure("cannot open the folder " + path.string());
  }
}

SiteDirectory::~SiteDirectory() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

SiteDirectory::SiteDirectory(SiteDirectory&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      counter_(other.counter_),
      prefix_(std::move(other.prefix_)),
      written_(std::move(other.written_)) {}

SiteDirectory SiteDirectory::subfolder(std::string_view name) {
  if (!plain_name(name)) {
    throw std::runtime_error("refused folder name '" + std::string(name) + "'");
  }
  const std::string folder(name);
  if (::mkdirat(fd_, folder.c_str(), 0755) != 0 && errno != EEXIST) {
    throw failure("cannot make the folder " + (path_ / folder).string());
  }
  const int fd = ::openat(fd_, folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    throw failure("cannot open the folder " + (path_ / folder).string());
  }
  return SiteDirectory(path_ / folder, fd, prefix_ + folder + "/", written_);
}

std::vector<SiteFile> SiteDirectory::files() const {
  std::vector<SiteFile> files;
  for (const auto& [path, file] : *written_) {
    files.push_back(file);
  }
  return files;
}

void SiteDirectory::record(const std::string& name, uint64_t size, std::string sha256) {
  const std::string path = prefix_ + name;
  (*written_)[path] = {path, size, std::move(sha256)};
}

bool SiteDirectory::plain_name(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '.') {
    return false;
  }
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == '\0') {
      return false;
    }
  }
  return true;
}

void SiteDirectory::write(std::string_view name, const std::vector<uint8_t>& bytes) {
  write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

int SiteDirectory::create_temporary(std::string& temp) {
  // A temporary name of our own: created exclusively, so an existing file or link by that
  // name is never opened; renamed over the final name, which replaces a link, not its target.
  int out = -1;
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    std::random_device rd;
    temp = ".vxexport-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + "-" +
           std::to_string(rd() % 100000);
    out = ::openat(fd_, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (out < 0 && errno != EEXIST) {
      break;
    }
  }
  if (out < 0) {
    throw failure("cannot create a file in " + path_.string());
  }
  return out;
}

void SiteDirectory::write_all(int out, const std::string& temp, const std::string& name,
                              std::string_view bytes) {
  if (const int err = os::write_all(out, bytes); err != 0) {
    errno = err;
    const std::runtime_error error = failure("cannot write " + name);
    ::close(out);
    ::unlinkat(fd_, temp.c_str(), 0);
    throw error;
  }
}

void SiteDirectory::name_file(int out, const std::string& temp, const std::string& name) {
  if (::close(out) != 0 || ::renameat(fd_, temp.c_str(), fd_, name.c_str()) != 0) {
    const std::runtime_error error = failure("cannot write " + name);
    ::unlinkat(fd_, temp.c_str(), 0);
    throw error;
  }
}

void SiteDirectory::write(std::string_view name, std::string_view bytes) {
  if (!plain_name(name)) {
    throw std::runtime_error("refused output name '" + std::string(name) + "'");
  }
  const std::string final_name(name);
  std::string temp;
  const int out = create_temporary(temp);
  write_all(out, temp, final_name, bytes);
  name_file(out, temp, final_name);
  Sha256 digest;
  digest.add(bytes);
  record(final_name, bytes.size(), digest.hex());
}

SiteDirectory::Stream SiteDirectory::open_stream(std::string_view name) {
  if (!plain_name(name)) {
    throw std::runtime_error("refused output name '" + std::string(name) + "'");
  }
  std::string temp;
  const int out = create_temporary(temp);
  return Stream(*this, std::string(name), std::move(temp), out);
}

SiteDirectory::Stream::Stream(Stream&& other) noexcept
    : site_(other.site_),
      name_(std::move(other.name_)),
      temp_(std::move(other.temp_)),
      fd_(std::exchange(other.fd_, -1)),
      digest_(std::move(other.digest_)),
      size_(other.size_) {}

SiteDirectory::Stream::~Stream() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlinkat(site_->fd_, temp_.c_str(), 0);
  }
}

void SiteDirectory::Stream::write(std::string_view bytes) {
  if (fd_ < 0) {
    throw std::runtime_error("cannot write " + name_ + ": already failed or finished");
  }
  const int out = std::exchange(fd_, -1);  // write_all closes and removes it on failure
  site_->write_all(out, temp_, name_, bytes);
  fd_ = out;
  digest_.add(bytes);
  size_ += bytes.size();
}

void SiteDirectory::Stream::commit() {
  if (fd_ < 0) {
    throw std::runtime_error("cannot write " + name_ + ": already failed or finished");
  }
  site_->name_file(std::exchange(fd_, -1), temp_, name_);
  site_->record(name_, size_, digest_.hex());
}

}  // namespace vxexport
