#include "os/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace os {

int write_all(int fd, const void* data, size_t size) {
  const auto* at = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return n < 0 ? errno : EIO;
    }
    at += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace os
