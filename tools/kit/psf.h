#pragma once
// Bitmap fonts with their Unicode tables: the PC Screen Font formats (version 1 and 2), as
// the Linux console's font packages ship them, and BDF (bdf.h), gzip-compressed or plain.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kit {

struct BitmapFont {
  int width = 0;
  int height = 0;
  int row_bytes = 0;                         // bytes per pixel row, (width + 7) / 8
  std::vector<std::vector<uint8_t>> glyphs;  // height x row_bytes each, top row first
  std::map<char32_t, int> by_code_point;     // first glyph that shows each code point

  // The glyph that shows `cp`, or nothing when the font has none.
  const std::vector<uint8_t>* glyph_for(char32_t cp) const;
};

// Parses a font from its (uncompressed) bytes; nothing with `error` set when malformed.
std::optional<BitmapFont> parse_psf(const std::vector<uint8_t>& data, std::string* error);

// Reads a font file: PSF or BDF, gzip-compressed or not. Errors name the file.
std::optional<BitmapFont> read_font(const std::filesystem::path& path, std::string* error);

}  // namespace kit
