#pragma once
// What a picture file claims before any of its pixels is decoded: its format (the one loader
// that will decode it) and its size, read from its header, so that a file claiming more
// pixels than the tool takes is refused before room for them is made. Only formats whose
// size can be read so are taken: PNG (through libpng), WebP (through libwebp), JPEG, GIF,
// BMP, PNM, TIFF and QOI (their headers read here), and SVG, which has no size to trust and
// is drawn to fit a bounded box instead.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace lbm {

enum class PictureFormat : uint8_t { kPng, kJpeg, kGif, kBmp, kPnm, kTiff, kWebp, kQoi, kSvg };

struct PictureHeader {
  PictureFormat format;
  // The size the header claims (for GIF, the larger of the screen's and the first image's
  // sides); 0 x 0 for SVG.
  int64_t width = 0;
  int64_t height = 0;
};

// The format and claimed size of the picture in `bytes`, or nothing with `error` set (a
// format not taken, or a header cut short or unreadable).
std::optional<PictureHeader> read_picture_header(std::span<const uint8_t> bytes,
                                                 std::string* error);

}  // namespace lbm
