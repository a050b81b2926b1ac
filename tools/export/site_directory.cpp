// Whole-or-nothing writes into one folder through its descriptor (os::NewFile).

#include "tools/export/site_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "os/new_file.h"
#include "os/write_all.h"
#include "tools/export/digest.h"

namespace vxexport {
namespace {

std::runtime_error failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

SiteDirectory::SiteDirectory(const std::filesystem::path& path) : path_(path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  fd_.reset(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_.valid()) {
    throw failure("cannot open the folder " + path.string());
  }
}

SiteDirectory SiteDirectory::subfolder(std::string_view name) {
  if (!plain_name(name)) {
    throw std::runtime_error("refused folder name '" + std::string(name) + "'");
  }
  const std::string folder(name);
  if (::mkdirat(fd_.get(), folder.c_str(), 0755) != 0 && errno != EEXIST) {
    throw failure("cannot make the folder " + (path_ / folder).string());
  }
  os::UniqueFd fd(
      ::openat(fd_.get(), folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    throw failure("cannot open the folder " + (path_ / folder).string());
  }
  return SiteDirectory(path_ / folder, std::move(fd), prefix_ + folder + "/", written_);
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

os::NewFile SiteDirectory::start_file(std::string_view name) {
  if (!plain_name(name)) {
    throw std::runtime_error("refused output name '" + std::string(name) + "'");
  }
  os::NewFile file;
  if (!file.start(fd_.get(), name, 0644)) {
    throw failure("cannot create a file in " + path_.string());
  }
  return file;
}

void SiteDirectory::write_all(os::NewFile& file, const std::string& name, std::string_view bytes) {
  if (const int err = os::write_all(file.fd(), bytes); err != 0) {
    file.abandon();
    errno = err;
    throw failure("cannot write " + name);
  }
}

void SiteDirectory::name_file(os::NewFile& file, const std::string& name) {
  if (const int err = file.finish_replacing(); err != 0) {
    errno = err;
    throw failure("cannot write " + name);
  }
}

void SiteDirectory::write(std::string_view name, std::string_view bytes) {
  const std::string final_name(name);
  os::NewFile file = start_file(final_name);
  write_all(file, final_name, bytes);
  name_file(file, final_name);
  Sha256 digest;
  digest.add(bytes);
  record(final_name, bytes.size(), digest.hex());
}

SiteDirectory::Stream SiteDirectory::open_stream(std::string_view name) {
  os::NewFile file = start_file(name);
  return Stream(*this, std::string(name), std::move(file));
}

void SiteDirectory::Stream::write(std::string_view bytes) {
  if (!file_.started()) {
    throw std::runtime_error("cannot write " + name_ + ": already failed or finished");
  }
  SiteDirectory::write_all(file_, name_, bytes);
  digest_.add(bytes);
  size_ += bytes.size();
}

void SiteDirectory::Stream::commit() {
  if (!file_.started()) {
    throw std::runtime_error("cannot write " + name_ + ": already failed or finished");
  }
  SiteDirectory::name_file(file_, name_);
  site_->record(name_, size_, digest_.hex());
}

}  // namespace vxexport
