/*
 * Builds the font member "VX.CHR" and the standalone text font from PSF fonts. Each byte 0-255 is
 * mapped to a code point, looked up with glyph_for and copied into a fixed-size slot, and slots
 * with no glyph stay zero. The two mappings differ only at 85h, 8Dh, 83h and 84h. build_font_file
 * runs build_text_font first, so a bad text font is reported before the title font is checked. It
 * then writes the drawn pictogram over the title slots 83h and 84h, which title_code_point maps to
 * 0 so that the glyph loop leaves them blank.
 */
#include "font_layout.h"

#include <algorithm>

#include "platform/dos/codepage.h"

namespace issuegen {

char32_t text_code_point(uint8_t b) {
  return platform::kCodePage[b];
}

char32_t title_code_point(uint8_t b) {
  switch (b) {
    case 0x85:
      return U'á';
    case 0x8D:
      return U'Í';
    case kPictogramLeft:
    case kPictogramRight:
      return 0;
    default:
      return platform::kCodePage[b];
  }
}

std::array<uint8_t, 128> pictogram() {
  // A floppy disk: a body with one corner cut, the metal shutter with its window at the top
  // and a label with three lines of writing at the bottom.
  bool px[32][32] = {};
  const auto fill = [&px](int x0, int y0, int x1, int y1, bool on) {
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        px[y][x] = on;
      }
    }
  };
  // The body covers 1..30 on both axes, which leaves a one-pixel blank border around the 32 x 32
  // square.
  fill(1, 1, 30, 30, true);
  for (int k = 0; k < 4; ++k) {
    // Each step clears one row from x = 27 + k to 30, so the body's top right loses a diagonal:
    // four pixels at y = 1, down to one pixel at y = 4.
    fill(30 - 3 + k, 1 + k, 30, 1 + k, false);  // the cut corner
  }
  fill(9, 1, 22, 11, false);  // shutter
  fill(10, 2, 21, 10, true);
  fill(16, 3, 19, 9, false);   // its window
  fill(6, 16, 25, 28, false);  // label
  for (int y : {19, 22, 25}) {
    fill(8, y, 23, y, true);
  }
  std::array<uint8_t, 128> out{};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      if (px[y][x]) {
        // Pixel (x, y) goes to byte y*4 + x/8 with bit 7 the leftmost; for example, x = 9, y = 2
        // sets mask 40h in byte 9.
        out[static_cast<size_t>(y * 4 + x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return out;
}

std::optional<std::vector<uint8_t>> build_text_font(const PsfFont& text, std::string* error) {
  if (text.width != 8 || text.height != 16) {
    *error = "the text font must be 8 x 16 pixels";
    return std::nullopt;
  }
  std::vector<uint8_t> out(kTextFontBytes, 0);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    // A byte whose code point is 0 stays blank even if the font has a glyph for U+0000.
    if (const auto* g = text.glyph_for(text_code_point(byte)); g && text_code_point(byte) != 0) {
      std::copy(g->begin(), g->end(), out.begin() + 16 * b);
    }
  }
  return out;
}

std::optional<std::vector<uint8_t>> build_font_file(const PsfFont& text, const PsfFont& title,
                                                    std::string* error) {
  const auto text_font = build_text_font(text, error);
  if (!text_font) {
    return std::nullopt;
  }
  if (title.width != 16 || title.height != 32) {
    *error = "the title font must be 16 x 32 pixels";
    return std::nullopt;
  }
  std::vector<uint8_t> out(kFontFileBytes, 0);
  std::copy(text_font->begin(), text_font->end(), out.begin());
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    if (const auto* g = title.glyph_for(title_code_point(byte)); g && title_code_point(byte) != 0) {
      std::copy(g->begin(), g->end(),
                out.begin() + static_cast<std::ptrdiff_t>(kTextFontBytes) + 64 * b);
    }
  }
  const std::array<uint8_t, 128> icon = pictogram();
  for (int y = 0; y < 32; ++y) {
    for (int half = 0; half < 2; ++half) {
      const size_t glyph = half == 0 ? kPictogramLeft : kPictogramRight;
      for (int k = 0; k < 2; ++k) {
        // A title row is two bytes and a pictogram row is four, so 83h takes bytes 0-1 of each row
        // and 84h takes bytes 2-3; for example, y = 5, half = 1, k = 0 copies icon[22] to byte 10
        // of the 84h slot.
        out[kTextFontBytes + 64 * glyph + static_cast<size_t>(2 * y + k)] =
            icon[static_cast<size_t>(y * 4 + half * 2 + k)];
      }
    }
  }
  return out;
}

}  // namespace issuegen
