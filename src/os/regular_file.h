#pragma once
// Reading files that come from outside (an issue's folder, a maker's inputs, the settings) only
// when they are what a file to read should be: a regular file of bounded size. A FIFO would
// hold the open or the first read for ever, a device such as /dev/zero never ends, a folder
// has no bytes to give; each is refused with one reason, as is a file above the caller's bound,
// before anything is read.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "os/unique_fd.h"

namespace os {

// The largest file vxtool reads as a whole: an issue container, a picture, a font, a module.
// A container's offsets are 32-bit, but no issue comes near this.
inline constexpr uint64_t kMaxInputFileBytes = 256ull * 1024 * 1024;

// An open descriptor of a regular file, closed with the object.
class RegularFile {
 public:
  // Opens `path` read-only (without waiting on a FIFO and without taking a terminal). False
  // with `reason` set when it cannot be opened, is no regular file ("not a regular file (a
  // FIFO)") or holds more than `max_bytes`. `no_follow`: a symbolic link at `path` itself is
  // refused too ("a symbolic link").
  bool open(const std::filesystem::path& path, uint64_t max_bytes, std::string* reason,
            bool no_follow = false);
  int fd() const { return fd_.get(); }
  uint64_t size() const { return size_; }
  // Up to `size()` bytes from the start; a file that shrank meanwhile gives fewer, one that
  // grew no more. False with `reason` set on a read error.
  bool read_all(std::vector<uint8_t>& bytes, std::string* reason);
  // Up to `count` bytes from `offset`: fewer where the file ends. False with `reason` set on
  // a read error.
  bool read_at(uint64_t offset, size_t count, std::vector<uint8_t>& bytes,
               std::string* reason) const;

 private:
  UniqueFd fd_;
  uint64_t size_ = 0;
};

// The whole file, or nothing with `reason` set (see RegularFile::open).
std::optional<std::vector<uint8_t>> read_regular_file(const std::filesystem::path& path,
                                                      uint64_t max_bytes, std::string* reason,
                                                      bool no_follow = false);

}  // namespace os
