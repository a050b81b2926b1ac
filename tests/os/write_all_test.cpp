// The write loop every host and file writer uses.

#include "os/write_all.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

namespace os {
namespace {

std::string drain(int fd) {
  std::string got;
  char buffer[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
    got.append(buffer, static_cast<size_t>(n));
  }
  return got;
}

TEST(write_all, WritesEveryByteOrSaysWhyNot) {
  struct Case {
    const char* what;
    size_t size;
  };
  // Larger than a pipe's buffer: the pipe takes it in several short writes.
  const Case cases[] = {{"nothing", 0}, {"one byte", 1}, {"many short writes", 1 << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::string bytes(c.size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<char>(i * 7);
    }
    std::string got;
    std::thread reader([&] { got = drain(fds[0]); });
    EXPECT_EQ(write_all(fds[1], bytes), 0);
    ::close(fds[1]);
    reader.join();
    ::close(fds[0]);
    EXPECT_EQ(got, bytes);
  }
  // A descriptor that takes nothing: the errno of the failure.
  const int read_only = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(read_only, 0);
  EXPECT_EQ(write_all(read_only, std::string_view("x")), EBADF);
  ::close(read_only);
  // A full device: nothing more goes in.
  const int full = ::open("/dev/full", O_WRONLY);
  if (full >= 0) {
    const std::vector<uint8_t> some(10, 1);
    EXPECT_EQ(write_all(full, some), ENOSPC);
    ::close(full);
  }
}

}  // namespace
}  // namespace os
