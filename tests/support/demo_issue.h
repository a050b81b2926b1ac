#pragma once
// The built demo issue ("Vx#4.exe" and the HELLO program) copied into a test machine's
// folder, and the places on the reader screen a script points at.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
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

namespace vxtest {

// One entry of a container's directory, where it stands in the file.
struct DirectoryEntry {
  std::string name;
  uint32_t size = 0;
  uint32_t offset = 0;
  size_t entry_at = 0;  // file offset of the entry's first name byte
  size_t size_at = 0;   // file offset of its size field (the offset field follows)
};

// The image end from the MZ header (16-bit, as the reader forms it).
inline size_t image_end(const std::vector<uint8_t>& file) {
  const uint16_t last = static_cast<uint16_t>(file[2] | (file[3] << 8));
  const uint16_t pages = file[4];
  return last == 0 ? static_cast<uint16_t>(pages * 512)
                   : static_cast<uint16_t>((pages - 1) * 512 + last);
}

// The directory of a well-formed container, and where its terminator stands.
struct Directory {
  std::vector<DirectoryEntry> entries;
  size_t terminator_at = 0;
  const DirectoryEntry& operator[](const std::string& name) const {
    for (const DirectoryEntry& e : entries) {
      if (e.name == name) {
        return e;
      }
    }
    throw std::out_of_range("no member " + name);
  }
};

inline Directory read_directory(const std::vector<uint8_t>& file) {
  Directory d;
  size_t pos = image_end(file);
  while (pos < file.size() && file[pos] != 0) {
    DirectoryEntry e;
    e.entry_at = pos;
    while (file[pos] != 0) {
      e.name.push_back(static_cast<char>(file[pos++]));
    }
    ++pos;
    e.size_at = pos;
    for (int k = 0; k < 4; ++k) {
      e.size |= static_cast<uint32_t>(file[pos + k]) << (8 * k);
      e.offset |= static_cast<uint32_t>(file[pos + 4 + k]) << (8 * k);
    }
    pos += 8;
    d.entries.push_back(e);
  }
  d.terminator_at = pos;
  return d;
}

inline void put_u32(std::vector<uint8_t>& file, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) {
    file[at + k] = static_cast<uint8_t>(v >> (8 * k));
  }
}

}  // namespace vxtest
