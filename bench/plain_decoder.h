#pragma once
// A plain IFF picture decoder, the yardstick for the reader's loader: walks the chunks of
// the file's bytes in memory, takes the size from BMHD and the colours from CMAP, and
// unpacks each ByteRun1 row of BODY with memcpy and memset into planar memory (four planes
// of 64 KB, or the first alone for a one-byte-per-pixel PBM). Runs are cut at the row's end
// and at the end of the bytes.

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace bench {

struct PlainPicture {
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t planes = 0;
  std::array<uint8_t, 768> colours{};
  std::array<std::array<uint8_t, 0x10000>, 4> memory{};
};

// False when the bytes hold no picture this decoder takes (what was decoded stays).
bool plain_decode(std::span<const uint8_t> file, PlainPicture& out);

// The same, reading the picture's file first as a plain program would: open, fstat for the
// size, one read of the whole file into `bytes`, close. False when the file cannot be read
// or holds no picture.
bool plain_decode_file(const std::filesystem::path& file, std::vector<uint8_t>& bytes,
                       PlainPicture& out);

// Pixels of `width` x `height`, one byte each, from four planes of `width` / 8 bytes per row
// (bit 7 the leftmost pixel, plane k giving bit k): how the planar pictures end up in the
// shape a one-byte-per-pixel decoder gives.
void planes_to_pixels(const std::array<const uint8_t*, 4>& planes, int width, int height,
                      uint8_t* pixels);

}  // namespace bench
