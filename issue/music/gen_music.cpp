// Writes the demo issue's music members: gen_music OUT_DIR -> SAXOPHO.STM and MODUL.DRV.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "issue/music/compose.h"

namespace {

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_music OUT_DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  if (!write(dir + "/SAXOPHO.STM", demo_music::compose_module()) ||
      !write(dir + "/MODUL.DRV", demo_music::driver_member())) {
    std::fprintf(stderr, "gen_music: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
