#include "tools/files/output_file.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "os/png.h"
#include "os/write_all.h"
#include "tools/files/output_path.h"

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
  if (!output_parents_hold_no_link(target_, error)) {
    return false;
  }
  if (!file_.start(target_, 0666)) {
    *error = failure(target_, errno);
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

bool OutputFile::prepare(std::string* error) {
  if (file_.waiting()) {
    return true;
  }
  if (!file_.started()) {
    *error = failure(target_, EBADF);
    return false;
  }
  int err = write_errno_;
  if (err != 0) {
    file_.abandon();
  } else {
    err = file_.finish_hidden();  // flushed, closed, and under its hidden name
  }
  if (err != 0) {
    *error = failure(target_, err);
    return false;
  }
  return true;
}

bool OutputFile::commit(std::string* error) {
  if (!prepare(error)) {
    return false;
  }
  if (const int err = file_.put_in_place(); err != 0) {
    *error = failure(target_, err);
    return false;
  }
  return true;
}

void OutputFile::discard() {
  file_.abandon();
}

bool write_output_file(const std::filesystem::path& target, std::span<const uint8_t> bytes,
                       std::string* error) {
  if (!output_parents_hold_no_link(target, error)) {
    return false;
  }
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
