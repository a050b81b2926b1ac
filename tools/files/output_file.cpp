#include "output_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "os/png.h"
#include "os/write_all.h"

namespace toolfiles {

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
  // A hidden name beside the target that nobody else picks; it exists only between the
  // file's completion and the rename.
  std::random_device random;
  temp_ = os::hidden_name_beside(target_, "vxtool", random());
  if (!file_.start(temp_, 0666)) {
    const int err = errno;
    temp_.clear();
    *error = failure(target_, err);
    return false;
  }
  write_errno_ = 0;
  return true;
}

void OutputFile::write(const void* data, size_t size) {
  if (write_errno_ == 0) {
    write_errno_ = os::write_all(file_.fd(), data, size);
  }
}

bool OutputFile::commit(std::string* error) {
  if (!file_.started()) {
    *error = failure(target_, EBADF);
    return false;
  }
  int err = write_errno_;
  if (err != 0) {
    file_.abandon();
  } else {
    err = file_.finish();  // flushed, closed, and named temp_
    if (err == 0 && ::rename(temp_.c_str(), target_.c_str()) != 0) {
      err = errno;
      ::unlink(temp_.c_str());
    }
  }
  temp_.clear();
  if (err != 0) {
    *error = failure(target_, err);
    return false;
  }
  return true;
}

void OutputFile::discard() {
  file_.abandon();
  temp_.clear();
}

bool write_output_file(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                       std::string* error) {
  if (const int err = os::replace_file(target, bytes); err != 0) {
    *error = failure(target, err);
    return false;
  }
  return true;
}

bool write_output_png(const std::filesystem::path& target, int width, int height,
                      const uint32_t* pixels, std::string* error) {
  std::vector<uint8_t> png;
  if (!os::encode_png_rgb(width, height, pixels, png, error)) {
    return false;
  }
  return write_output_file(target, png, error);
}

}  // namespace toolfiles
