#pragma once
// PNG files through libpng, for screenshots, frame captures and the tools.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace os {

// 0xRRGGBB pixels as the bytes of an 8-bit RGB PNG file. Returns false (with `error` set) on
// failure.
bool encode_png_rgb(int width, int height, const uint32_t* pixels, std::vector<uint8_t>& png,
                    std::string* error = nullptr);

// Indexed pixels, one byte each, and their palette of at most 256 0xRRGGBB colours as the
// bytes of a paletted PNG file, at the fewest bits per pixel libpng allows: the one encoder
// of paletted files. Returns false (with `error` set) on failure.
bool encode_png_indexed(int width, int height, const uint8_t* indices,
                        std::span<const uint32_t> palette, std::vector<uint8_t>& png,
                        std::string* error = nullptr);

// 0xRRGGBB pixels as a paletted PNG file when they hold at most 256 colours (the palette in
// the order the colours first appear; encode_png_indexed), else as an 8-bit RGB one.
// Returns false (with `error` set) on failure.
bool encode_png_paletted(int width, int height, const uint32_t* pixels, std::vector<uint8_t>& png,
                         std::string* error = nullptr);

// RGBA bytes (four a pixel, alpha last) as the bytes of an 8-bit RGBA PNG file, for pictures
// with transparent parts (the icons). Returns false (with `error` set) on failure.
bool encode_png_rgba(int width, int height, const uint8_t* rgba, std::vector<uint8_t>& png,
                     std::string* error = nullptr);

// Writes 0xRRGGBB pixels as an 8-bit RGB PNG. Returns false (with `error` set) on failure.
bool write_png_rgb(const std::filesystem::path& path, int width, int height, const uint32_t* pixels,
                   std::string* error = nullptr);

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB
};
// The most pixels read_png_rgb decodes: a file claiming more is refused before its pixels
// are made room for (every picture here is at most 640 x 480).
inline constexpr uint64_t kMaxPngPixels = 4096ull * 4096;
// Reads any PNG as 8-bit RGB (alpha dropped), from a regular file only
// (os/regular_file.h). Returns false with `error` set on failure.
bool read_png_rgb(const std::filesystem::path& path, PngImage& image, std::string* error = nullptr);

}  // namespace os
