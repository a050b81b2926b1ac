#pragma once
// Writes IFF pictures the reader shows: FORM ILBM (4 bit planes, 16 colours) or FORM PBM
// (one byte per pixel, 256 colours), ByteRun1-compressed, with the chunks a paint program
// writes: BMHD, CMAP, then DPPS, CRNG and TINY, then BODY. The compressor never emits the
// 80h no-operation control byte. Used by `vxtool lbm` and the demo issue's generators.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lbm {

using Rgb = std::array<uint8_t, 3>;  // 8-bit components

// A picture of palette indices.
struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height, row-major
  std::vector<Rgb> palette;     // at most 256 entries
};

enum class Form { kIlbm, kPbm };

// ByteRun1 of one row: literal runs of up to 128 bytes, repeat runs of 2..128 (3 or more
// in the middle of a literal stretch).
std::vector<uint8_t> byterun1(const uint8_t* bytes, size_t count);

// The IFF file. ILBM takes 4 planes (palette indices below 16); PBM 8 planes. The CMAP
// always holds 2^planes entries (missing ones black). Width must be a multiple of 16.
std::vector<uint8_t> encode(const IndexedImage& image, Form form);

// The form the reader needs for this size and colour count: 320x200 with up to 16 colours
// is ILBM (mode 0Dh) and with 17..256 PBM (mode 13h); 640x350 and 640x480 take up to 16
// colours as ILBM. Anything else is an error (returned as text).
std::optional<Form> form_for(int width, int height, size_t colours, std::string* error);

// Indexes 0xRRGGBB pixels by first appearance. Fails (nothing returned) with more than
// `max_colours` distinct colours.
std::optional<IndexedImage> index_pixels(int width, int height, const std::vector<uint32_t>& rgb,
                                         size_t max_colours);

}  // namespace lbm
