#include "tools/lbm/picture_fit.h"

#include <SDL.h>
#include <SDL_image.h>
#include <libimagequant.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <sstream>

#include "os/leak_checked.h"
#include "tools/lbm/picture_header.h"

namespace lbm {
namespace {

constexpr double kScreenWidth = 4;  // the screen's aspect, 4:3
constexpr double kScreenHeight = 3;
constexpr int kQuantizerSpeed = 3;  // libimagequant's default balance of speed and quality
constexpr double kGamma = 0;        // 0: libimagequant's default (sRGB)
constexpr size_t kMostPaletteLine = 256;

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// One colour channel of a picture as floats, row-major.
using Plane = std::vector<float>;

// The weights of source samples for each of `out` samples taken from `in`: an area average
// where the picture shrinks, linear between samples where it grows.
struct Tap {
  int first;
  std::vector<float> weights;
};

std::vector<Tap> taps(int in, int out) {
  std::vector<Tap> t(static_cast<size_t>(out));
  const double scale = static_cast<double>(in) / out;
  for (int o = 0; o < out; ++o) {
    Tap& tap = t[static_cast<size_t>(o)];
    if (scale > 1) {
      const double from = o * scale;
      const double to = from + scale;
      tap.first = static_cast<int>(std::floor(from));
      const int last = std::min(in - 1, static_cast<int>(std::ceil(to)) - 1);
      for (int i = tap.first; i <= last; ++i) {
        const double cover = std::min<double>(i + 1, to) - std::max<double>(i, from);
        tap.weights.push_back(static_cast<float>(std::max(0.0, cover) / scale));
      }
    } else {
      const double centre = std::clamp((o + 0.5) * scale - 0.5, 0.0, in - 1.0);
      tap.first = static_cast<int>(std::floor(centre));
      const double t = centre - tap.first;
      tap.weights.push_back(static_cast<float>(1 - t));
      if (tap.first + 1 < in) {
        tap.weights.push_back(static_cast<float>(t));
      }
    }
  }
  return t;
}

// One colour channel (the pixels' bits from `shift`) of `in` resampled to `ow` x `oh`,
// rows first, then columns.
Plane resample(const RgbPicture& in, int shift, int ow, int oh) {
  const int w = in.width;
  const int h = in.height;
  const std::vector<Tap> across = taps(w, ow);
  const std::vector<Tap> down = taps(h, oh);
  Plane rows(static_cast<size_t>(ow) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = &in.pixels[static_cast<size_t>(y) * static_cast<size_t>(w)];
    for (int x = 0; x < ow; ++x) {
      const Tap& t = across[static_cast<size_t>(x)];
      float sum = 0;
      for (size_t k = 0; k < t.weights.size(); ++k) {
        sum +=
            t.weights[k] * static_cast<float>(src[t.first + static_cast<int>(k)] >> shift & 0xFF);
      }
      rows[static_cast<size_t>(y) * static_cast<size_t>(ow) + static_cast<size_t>(x)] = sum;
    }
  }
  Plane out(static_cast<size_t>(ow) * static_cast<size_t>(oh));
  for (int y = 0; y < oh; ++y) {
    const Tap& t = down[static_cast<size_t>(y)];
    for (int x = 0; x < ow; ++x) {
      float sum = 0;
      for (size_t k = 0; k < t.weights.size(); ++k) {
        sum += t.weights[k] *
               rows[static_cast<size_t>(t.first + static_cast<int>(k)) * static_cast<size_t>(ow) +
                    static_cast<size_t>(x)];
      }
      out[static_cast<size_t>(y) * static_cast<size_t>(ow) + static_cast<size_t>(x)] = sum;
    }
  }
  return out;
}

std::string refusal(int64_t width, int64_t height) {
  return "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than this tool takes (" + std::to_string(kMostDecodedPixels >> 20) +
         " Mpixels, sides at most " + std::to_string(kMostAspect) + " to 1)";
}

bool within_limits(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMostDecodedPixels / height &&
         std::max(width, height) <= kMostAspect * std::min(width, height);
}

// An SVG has no size to trust: it is drawn to fit this square, within kMostDecodedPixels.
constexpr int kSvgSide = 2048;

// The picture decoded by its format's own loader of SDL2_image.
SDL_Surface* load(const PictureHeader& header, SDL_RWops* rw) {
  switch (header.format) {
    case PictureFormat::kPng:
      return IMG_LoadPNG_RW(rw);
    case PictureFormat::kJpeg:
      return IMG_LoadJPG_RW(rw);
    case PictureFormat::kGif:
      return IMG_LoadGIF_RW(rw);
    case PictureFormat::kBmp:
      return IMG_LoadBMP_RW(rw);
    case PictureFormat::kPnm:
      return IMG_LoadPNM_RW(rw);
    case PictureFormat::kTiff:
      return IMG_LoadTIF_RW(rw);
    case PictureFormat::kWebp:
      return IMG_LoadWEBP_RW(rw);
    case PictureFormat::kQoi:
      return IMG_LoadQOI_RW(rw);
    case PictureFormat::kSvg: {
#ifdef VX_LEAK_CHECKED
      // SDL2_image 2.6 keeps the parsed image of an SVG without a size (16 bytes) when it
      // refuses it: the library's leak, not ours, exempt so that the fuzzing goes on.
      const __lsan::ScopedDisabler svg_loader_leak;
#endif
      return IMG_LoadSizedSVG_RW(rw, kSvgSide, kSvgSide);
    }
  }
  return nullptr;
}

uint8_t to_byte(float v) {
  return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::optional<Mode> mode_named(const std::string& name) {
  for (const Mode& m : kModes) {
    if (name == std::to_string(m.width) + "x" + std::to_string(m.height)) {
      return m;
    }
  }
  return std::nullopt;
}

std::optional<RgbPicture> decode_picture(const std::vector<uint8_t>& bytes, std::string* error) {
  if (bytes.empty()) {
    *error = "an empty file";
    return std::nullopt;
  }
  // The size is known and judged before any pixel is decoded; the format's own loader then
  // decodes it (never one chosen by guessing again).
  const auto header = read_picture_header(bytes, error);
  if (!header) {
    return std::nullopt;
  }
  if (header->format != PictureFormat::kSvg && !within_limits(header->width, header->height)) {
    *error = refusal(header->width, header->height);
    return std::nullopt;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(
      bytes.data(), static_cast<int>(std::min<size_t>(bytes.size(), size_t{INT32_MAX})));
  const Surface loaded(rw != nullptr ? load(*header, rw) : nullptr);
  if (rw != nullptr) {
    SDL_RWclose(rw);
  }
  if (!loaded) {
    *error = "a picture SDL2_image cannot decode";
    return std::nullopt;
  }
  if (!within_limits(loaded->w, loaded->h)) {
    *error = refusal(loaded->w, loaded->h);
    return std::nullopt;
  }
  const Surface rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGBA32, 0));
  if (!rgba || SDL_LockSurface(rgba.get()) != 0) {
    *error = "a picture SDL cannot convert";
    return std::nullopt;
  }
  RgbPicture p;
  p.width = rgba->w;
  p.height = rgba->h;
  p.pixels.resize(static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  for (int y = 0; y < p.height; ++y) {
    const uint8_t* row =
        static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = row + 4 * static_cast<ptrdiff_t>(x);
      p.pixels[static_cast<size_t>(y) * static_cast<size_t>(p.width) + static_cast<size_t>(x)] =
          uint32_t{px[3]} << 24 | uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2];
    }
  }
  SDL_UnlockSurface(rgba.get());
  return p;
}

std::optional<std::vector<Rgb>> parse_palette(const std::vector<uint8_t>& text, size_t most,
                                              std::string* error) {
  std::vector<Rgb> colours;
  std::istringstream in(std::string(text.begin(), text.end()));
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    if (line.size() > kMostPaletteLine) {
      *error = "line " + std::to_string(number) + " is too long";
      return std::nullopt;
    }
    const size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line.rfind("GIMP Palette", 0) == 0 ||
        line.rfind("Name:", 0) == 0 || line.rfind("Columns:", 0) == 0) {
      continue;
    }
    line = line.substr(start);
    Rgb c{};
    if (line[0] == '#') {
      if (line.size() >= 7 &&
          std::all_of(line.begin() + 1, line.begin() + 7,
                      [](char ch) { return std::isxdigit(ch) != 0; }) &&
          (line.size() == 7 || std::isspace(static_cast<unsigned char>(line[7])) != 0)) {
        const unsigned long v = std::stoul(line.substr(1, 6), nullptr, 16);
        c = {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)};
      } else {
        continue;  // a comment
      }
    } else {
      std::istringstream fields(line);
      int r = -1;
      int g = -1;
      int b = -1;
      if (!(fields >> r >> g >> b) || r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255) {
        *error = "line " + std::to_string(number) + " is neither #RRGGBB nor R G B (0-255)";
        return std::nullopt;
      }
      c = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
    }
    if (colours.size() == most) {
      *error = "more than " + std::to_string(most) + " colours";
      return std::nullopt;
    }
    colours.push_back(c);
  }
  if (colours.empty()) {
    *error = "no colours";
    return std::nullopt;
  }
  return colours;
}

RgbPicture over_background(const RgbPicture& picture, uint32_t background) {
  RgbPicture out = picture;
  for (uint32_t& px : out.pixels) {
    const uint32_t a = px >> 24;
    uint32_t mixed = 0;
    for (const int shift : {16, 8, 0}) {
      const uint32_t c = px >> shift & 0xFF;
      const uint32_t under = background >> shift & 0xFF;
      mixed |= ((c * a + under * (255 - a) + 127) / 255) << shift;
    }
    px = mixed;
  }
  return out;
}

WholeFactor whole_factor(int width, int height, const Mode& mode, Fit fit) {
  const auto up = [](int a, int b) { return (a + b - 1) / b; };
  const bool within = width <= mode.width && height <= mode.height;
  const bool covers = width >= mode.width && height >= mode.height;
  if (fit == Fit::kLetterbox && within) {  // the largest k that still fits
    return {std::min(mode.width / width, mode.height / height), false};
  }
  if (fit == Fit::kCrop && !covers) {  // the smallest k that covers the mode
    return {std::max(up(mode.width, width), up(mode.height, height)), false};
  }
  // Larger than the mode: every k-th pixel, k the smallest that fits (letterboxed) or the
  // largest that still covers the mode (cropped).
  int k = 1;
  if (fit == Fit::kLetterbox) {
    while (up(width, k) > mode.width || up(height, k) > mode.height) {
      ++k;
    }
  } else {
    while (up(width, k + 1) >= mode.width && up(height, k + 1) >= mode.height) {
      ++k;
    }
  }
  return {k, k > 1};
}

namespace {

// A mode-sized picture with a `w` x `h` one centred in it (cut evenly where it overflows),
// the rest `background`; `pixel(sx, sy)` gives the centred picture's pixels. The sizes are
// 64-bit: a thin picture cropped to the nearest pixel grows far past the mode.
template <typename Pixel>
RgbPicture centred(const Mode& mode, int64_t w, int64_t h, uint32_t background,
                   const Pixel& pixel) {
  RgbPicture out;
  out.width = mode.width;
  out.height = mode.height;
  out.pixels.assign(static_cast<size_t>(mode.width) * static_cast<size_t>(mode.height), background);
  const int64_t dx = (mode.width - w) / 2;
  const int64_t dy = (mode.height - h) / 2;
  for (int y = 0; y < mode.height; ++y) {
    const int64_t sy = y - dy;
    if (sy < 0 || sy >= h) {
      continue;
    }
    for (int x = 0; x < mode.width; ++x) {
      const int64_t sx = x - dx;
      if (sx < 0 || sx >= w) {
        continue;
      }
      out.pixels[static_cast<size_t>(y) * static_cast<size_t>(mode.width) +
                 static_cast<size_t>(x)] = pixel(sx, sy);
    }
  }
  return out;
}

// The picture scaled to the nearest pixel by a whole number.
RgbPicture scale_nearest(const RgbPicture& picture, const Mode& mode, Fit fit,
                         uint32_t background) {
  const WholeFactor f = whole_factor(picture.width, picture.height, mode, fit);
  const auto scaled = [&f](int64_t n) { return f.shrink ? (n + f.k - 1) / f.k : n * f.k; };
  const auto source = [&f](int64_t n) { return static_cast<size_t>(f.shrink ? n * f.k : n / f.k); };
  return centred(
      mode, scaled(picture.width), scaled(picture.height), background, [&](int64_t sx, int64_t sy) {
        return picture.pixels[source(sy) * static_cast<size_t>(picture.width) + source(sx)] &
               0xFFFFFF;
      });
}

}  // namespace

RgbPicture scale_to_mode(const RgbPicture& picture, const Mode& mode, Fit fit, Scaling scaling,
                         uint32_t background) {
  if (scaling == Scaling::kNearest) {
    return scale_nearest(picture, mode, fit, background);
  }
  // The picture's size on the screen (in screen widths of 4 and heights of 3), then in
  // the mode's pixels.
  const double aspect = static_cast<double>(picture.width) / picture.height;
  const double screen = kScreenWidth / kScreenHeight;
  const bool wider = aspect > screen;
  const bool fill_width = fit == Fit::kLetterbox ? wider : !wider;
  const double shown_w = fill_width ? 1.0 : aspect / screen;
  const double shown_h = fill_width ? screen / aspect : 1.0;
  const int w = std::max(1, static_cast<int>(std::lround(shown_w * mode.width)));
  const int h = std::max(1, static_cast<int>(std::lround(shown_h * mode.height)));

  const std::array<Plane, 3> planes = {resample(picture, 16, w, h), resample(picture, 8, w, h),
                                       resample(picture, 0, w, h)};
  // Centred: a letterboxed picture inside the background, a cropped one cut evenly.
  return centred(mode, w, h, background, [&](int64_t sx, int64_t sy) {
    const size_t i = static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx);
    return static_cast<uint32_t>(to_byte(planes[0][i])) << 16 |
           static_cast<uint32_t>(to_byte(planes[1][i])) << 8 | to_byte(planes[2][i]);
  });
}

std::optional<IndexedImage> reduce_colours(const RgbPicture& picture, const Mode& mode,
                                           const Reduction& how, std::string* error) {
  std::vector<uint8_t> rgba(picture.pixels.size() * 4);
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    rgba[4 * i] = static_cast<uint8_t>(picture.pixels[i] >> 16);
    rgba[4 * i + 1] = static_cast<uint8_t>(picture.pixels[i] >> 8);
    rgba[4 * i + 2] = static_cast<uint8_t>(picture.pixels[i]);
    rgba[4 * i + 3] = 255;
  }
  const size_t colours = how.palette.empty() ? mode.colours : how.palette.size();
  if (colours > mode.colours) {
    *error = "the palette has " + std::to_string(how.palette.size()) + " colours; the mode shows " +
             std::to_string(mode.colours);
    return std::nullopt;
  }
  liq_attr* attr = liq_attr_create();
  liq_set_max_colors(attr, static_cast<int>(colours));
  liq_set_speed(attr, kQuantizerSpeed);
  liq_image* image =
      liq_image_create_rgba(attr, rgba.data(), picture.width, picture.height, kGamma);
  for (const Rgb& c : how.palette) {
    liq_image_add_fixed_color(image, liq_color{c[0], c[1], c[2], 255});
  }
  liq_result* result = nullptr;
  std::optional<IndexedImage> out;
  if (image != nullptr && liq_image_quantize(image, attr, &result) == LIQ_OK) {
    liq_set_dithering_level(result, how.dither ? 1.0f : 0.0f);
    IndexedImage indexed;
    indexed.width = picture.width;
    indexed.height = picture.height;
    indexed.pixels.resize(picture.pixels.size());
    if (liq_write_remapped_image(result, image, indexed.pixels.data(), indexed.pixels.size()) ==
        LIQ_OK) {
      const liq_palette* pal = liq_get_palette(result);
      for (unsigned i = 0; i < pal->count; ++i) {
        indexed.palette.push_back({pal->entries[i].r, pal->entries[i].g, pal->entries[i].b});
      }
      if (!how.palette.empty()) {
        // The user's order: each colour the quantizer kept at the index the file gives it.
        std::vector<uint8_t> index_of(indexed.palette.size(), 0);
        for (size_t i = 0; i < indexed.palette.size(); ++i) {
          const auto at = std::find(how.palette.begin(), how.palette.end(), indexed.palette[i]);
          index_of[i] =
              static_cast<uint8_t>(at != how.palette.end() ? at - how.palette.begin() : 0);
        }
        for (uint8_t& p : indexed.pixels) {
          p = p < index_of.size() ? index_of[p] : 0;
        }
        indexed.palette = how.palette;
      }
      out = std::move(indexed);
    }
  }
  if (!out) {
    *error = "libimagequant could not reduce the colours";
  }
  if (result != nullptr) {
    liq_result_destroy(result);
  }
  if (image != nullptr) {
    liq_image_destroy(image);
  }
  liq_attr_destroy(attr);
  return out;
}

}  // namespace lbm
