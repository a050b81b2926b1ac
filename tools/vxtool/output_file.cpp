#include "output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/png.h"

namespace vxtool {

namespace {

std::string failure(const std::filesystem::path& path, int err) {
  return "cannot write " + path.string() + ": " + std::strerror(err);
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path target) : target_(std::move(target)) {}

OutputFile::~OutputFile() {
  discard();
}

bool OutputFile::open(std::string* error) {
  discard();
  const std::filesystem::path folder = target_.parent_path();
  const std::string base =
      "." + target_.filename().string() + ".vxtool-" + std::to_string(getpid());
  // A name another process took meanwhile is skipped; O_EXCL also refuses a link there.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path temp = folder / (base + "-" + std::to_string(attempt));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fd_ = fd;
      temp_ = std::move(temp);
      write_errno_ = 0;
      return true;
    }
    if (errno != EEXIST) {
      *error = failure(target_, errno);
      return false;
    }
  }
  *error = failure(target_, EEXIST);
  return false;
}

void OutputFile::write(const void* data, size_t size) {
  const auto* at = static_cast<const uint8_t*>(data);
  while (size > 0 && write_errno_ == 0) {
    const ssize_t n = ::write(fd_, at, size);
    if (n < 0) {
      if (errno != EINTR) {
        write_errno_ = errno;
      }
      continue;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
}

bool OutputFile::commit(std::string* error) {
  if (fd_ < 0) {
    *error = failure(target_, EBADF);
    return false;
  }
  int err = write_errno_;
  if (err == 0 && ::fsync(fd_) != 0) {
    err = errno;
  }
  if (::close(fd_) != 0 && err == 0) {
    err = errno;
  }
  fd_ = -1;
  if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    err = errno;
  }
  if (err != 0) {
    discard();
    *error = failure(target_, err);
    return false;
  }
  temp_.clear();
  return true;
}

void OutputFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool write_output_file(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                       std::string* error) {
  OutputFile file(target);
  if (!file.open(error)) {
    return false;
  }
  file.write(bytes);
  return file.commit(error);
}

bool write_output_png(const std::filesystem::path& target, int width, int height,
                      const uint32_t* pixels, std::string* error) {
  std::vector<uint8_t> png;
  if (!platform::encode_png_rgb(width, height, pixels, png, error)) {
    return false;
  }
  return write_output_file(target, png, error);
}

}  // namespace vxtool
