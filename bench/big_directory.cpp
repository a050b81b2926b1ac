// Writes an issue whose directory is large: N empty members named F0000000, F0000001, ...
// in front of the demo issue's own members, so that every member lookup of the reader
// walks all N entries first.
//   big_directory DEMO_CONTAINER N OUT_CONTAINER

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "container/container_writer.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The demo container's members, from its (well-formed) directory.
std::vector<container::MemberData> members_of(const std::vector<uint8_t>& file) {
  std::vector<container::MemberData> members;
  const uint16_t last = static_cast<uint16_t>(file[2] | file[3] << 8);
  size_t at = static_cast<uint16_t>(last == 0 ? file[4] * 512 : (file[4] - 1) * 512 + last);
  while (at < file.size() && file[at] != 0) {
    std::string name;
    while (file[at] != 0) {
      name.push_back(static_cast<char>(file[at++]));
    }
    const uint32_t size = le32(file, at + 1);
    const uint32_t offset = le32(file, at + 5);
    at += 9;
    members.push_back(
        {name, std::vector<uint8_t>(file.begin() + offset, file.begin() + offset + size)});
  }
  return members;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: big_directory DEMO_CONTAINER N OUT_CONTAINER\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> demo((std::istreambuf_iterator<char>(in)), {});
  if (demo.size() < 5) {
    std::fprintf(stderr, "big_directory: cannot read %s\n", argv[1]);
    return 1;
  }
  const long n = std::strtol(argv[2], nullptr, 10);
  std::vector<container::MemberData> members;
  members.reserve(static_cast<size_t>(n) + 16);
  for (long i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "F%07ld", i);
    members.push_back({name, {}});
  }
  for (auto& m : members_of(demo)) {
    members.push_back(std::move(m));
  }
  return container::write_container(argv[3], members) ? 0 : 1;
}
