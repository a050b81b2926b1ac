#pragma once
// How verify-site reads a site, which is untrusted: every file is opened part by part below
// the site's folder without following a link, and a list read whole (manifest.json,
// SHA256SUMS, a bag's tag files) only up to the one bound they share.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "os/unique_fd.h"

namespace vxexport {

// The largest list verify-site reads. The demo issue's manifest is about 10 KB, and every
// other list names the same files in fewer bytes each; a list past this is no site's, and
// is refused before it takes memory and time.
inline constexpr size_t kMaxListBytes = 4u << 20;

// The parts of a path between its '/'s.
std::vector<std::string> path_parts(std::string_view path);

// The plain file at `path` below the folder `root`, opened without following any link;
// nothing, with `why` ("missing", "not a plain folder", "not a plain file"), when a part is
// missing, a link or not what it should be.
std::optional<os::UniqueFd> open_inside(int root, std::string_view path, std::string* why);

// What a file holds as read from its descriptor: its size and SHA-256, and its bytes when
// asked (nothing past `limit` of them).
struct FileRead {
  uint64_t size = 0;
  std::string sha256;
  std::vector<uint8_t> bytes;
};
std::optional<FileRead> read_file(int fd, bool keep, uint64_t limit);

// The list at `path` below `root`, read whole; nothing, with `why`, when it cannot be opened
// (see open_inside), cannot be read, or holds more than kMaxListBytes ("larger than any
// site's (N bytes)", told before anything is read).
std::optional<std::string> read_list(int root, std::string_view path, std::string* why);

}  // namespace vxexport
