#pragma once
// Any picture made to fit one of the reader's picture modes: decoded by SDL2_image (PNG,
// JPEG, GIF, BMP, PNM, TIFF, WebP, QOI, SVG), scaled so that it keeps its aspect as the mode
// shows on a 4:3 screen (every mode fills the whole screen, so a mode's pixels are as much
// taller than wide as 4:3 asks), letterboxed in black or cropped to fill, then reduced by
// libimagequant to the mode's colours (256 for 320 x 200, 16 for 640 x 350 and
// 640 x 480), with or without dithering, or to the colours of a palette the user gives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/lbm/lbm_encoder.h"

namespace lbm {

struct Mode {
  int width;
  int height;
  size_t colours;
};

inline constexpr Mode kModes[] = {{320, 200, 256}, {640, 350, 16}, {640, 480, 16}};

// "320x200", "640x350" or "640x480".
std::optional<Mode> mode_named(const std::string& name);

// A picture as 0xAARRGGBB pixels: decoded with its transparency (alpha 0xFF where opaque),
// and opaque (0xRRGGBB, alpha bits 0) once laid over a background.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The picture in `bytes`, or nothing with `error` set. Its size is read from its header
// (tools/lbm/picture_header.h) and judged before any pixel is decoded: pictures of more than
// kMostDecodedPixels, or whose sides differ more than kMostAspect times (cropped into a mode,
// such a picture would be scaled far beyond the limit), are refused. An SVG is drawn to fit
// 2048 x 2048.
inline constexpr int64_t kMostDecodedPixels = int64_t{24} << 20;
inline constexpr int64_t kMostAspect = 16;
std::optional<RgbPicture> decode_picture(const std::vector<uint8_t>& bytes, std::string* error);

// A palette file: one colour a line, "#RRGGBB" or "R G B" (0..255), as a GIMP palette
// writes it (its header lines, "Name:" and "Columns:" lines and "#" comments are
// skipped); at most `most` colours; nothing with `error` set.
std::optional<std::vector<Rgb>> parse_palette(const std::vector<uint8_t>& text, size_t most,
                                              std::string* error);

enum class Fit { kLetterbox, kCrop };

// How the picture is scaled: smoothly (an area average where it shrinks, linear where it
// grows), its aspect kept on a 4:3 screen; or to the nearest pixel by one whole number
// across and down (each pixel a block of k x k, or every k-th pixel of a picture larger
// than the mode), for pixel art drawn for the mode's pixels.
enum class Scaling { kSmooth, kNearest };

// The picture's transparency laid over `background` (0xRRGGBB): an opaque picture.
RgbPicture over_background(const RgbPicture& picture, uint32_t background);

// The (opaque) picture scaled into the mode and centred; the rest `background`
// (letterbox) or the picture's overflow cut off evenly on both sides (crop).
RgbPicture scale_to_mode(const RgbPicture& picture, const Mode& mode, Fit fit,
                         Scaling scaling = Scaling::kSmooth, uint32_t background = 0);

// The whole number a picture of `size` is scaled by to the nearest pixel within `room`: a
// factor k >= 1 (`shrink` false) or a divisor k (`shrink` true).
struct WholeFactor {
  int k = 1;
  bool shrink = false;
};
WholeFactor whole_factor(int width, int height, const Mode& mode, Fit fit);

struct Reduction {
  bool dither = false;
  std::vector<Rgb> palette;  // the user's colours; empty: libimagequant chooses
};

// The mode-sized picture reduced to at most the mode's colours; nothing with `error` set.
std::optional<IndexedImage> reduce_colours(const RgbPicture& picture, const Mode& mode,
                                           const Reduction& how, std::string* error);

}  // namespace lbm
