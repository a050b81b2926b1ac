#pragma once
// The one loop that writes a buffer out in full, for every host and file writer.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace os {

// Writes all `size` bytes to the file descriptor, retrying interrupted and short writes.
// Returns 0, or the errno of the failure (EIO when the file takes no more bytes).
int write_all(int fd, const void* data, size_t size);
inline int write_all(int fd, std::span<const uint8_t> bytes) {
  return write_all(fd, bytes.data(), bytes.size());
}
inline int write_all(int fd, std::string_view bytes) {
  return write_all(fd, bytes.data(), bytes.size());
}

}  // namespace os
