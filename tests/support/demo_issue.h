#pragma once
// The built demo issue ("Vx#4.exe" and the HELLO program) copied into a test machine's
// folder, and the places on the reader screen a script points at.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_machine.h"

namespace vxtest {

inline std::filesystem::path demo_issue_dir() {
  return VX_ISSUE_DIR;
}

inline std::vector<uint8_t> demo_container_bytes() {
  std::ifstream f(demo_issue_dir() / "Vx#4.exe", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)),
                              std::istreambuf_iterator<char>());
}

// Copies the demo issue into the machine's folder.
inline void copy_demo_issue(const TestMachine& t) {
  for (const char* name : {"Vx#4.exe", "HELLO"}) {
    std::filesystem::copy_file(demo_issue_dir() / name, t.dir.path() / name,
                               std::filesystem::copy_options::overwrite_existing);
  }
}

// A pointer position (driver coordinates) inside line zone `zone` (1..44); `along` 0..255
// picks the spot along the half line.
struct Point {
  int x = 0;
  int y = 0;
};
inline Point line_zone_point(uint8_t zone, unsigned along = 128) {
  const int line = (zone - 1) % 22;
  const bool right = zone > 22;
  // Hit testing uses (x + 1, y + 1): left half X 0..319, right half X 320..639.
  const int x = (right ? 320 : 0) + static_cast<int>(along % 256) * 319 / 255 - 1;
  const int y = 48 + 16 * line + 8 - 1;
  return {x, y};
}

// The middle of panel button `zone` (80h..86h).
inline Point button_point(uint8_t zone) {
  constexpr int kFrom[] = {8, 66, 124, 183, 242, 301, 360};
  constexpr int kTo[] = {51, 109, 168, 227, 286, 345, 404};
  const int b = zone - 0x80;
  return {(kFrom[b] + kTo[b]) / 2 - 1, 455};
}

// True when a press at (x, y) would land on the quit button (with a margin around it).
inline bool near_quit_button(int x, int y, int margin = 24) {
  const int hx = x + 1;
  const int hy = y + 1;
  return hx >= 360 - margin && hx <= 404 + margin && hy >= 440 - margin && hy <= 472 + margin;
}

}  // namespace vxtest
