#pragma once
// The font member "VX.CHR": the 8 x 16 TextFont (256 glyphs of 16 bytes at offset 0) and the
// 16 x 32 TitleFont (256 glyphs of 64 bytes at offset 4096). `draw_glyph` puts one text glyph
// into a cell of the TextLayer; `show_title` composes the centred title in the layer's first 32
// rows and copies it to screen rows 0-31.

#include <cstdint>

#include "article/text_format.h"

namespace platform {
class Machine;
}
namespace screen {
class Screen;
struct ResourceBlocks;
}  // namespace screen

namespace article {

// The font member and where its two fonts lie.
inline constexpr char kFontMember[] = "VX.CHR";
inline constexpr uint16_t kTextGlyphBytes = 16;                      // 8 x 16, a byte a row
inline constexpr uint16_t kTitleGlyphBytes = 64;                     // 16 x 32, two bytes a row
inline constexpr uint16_t kTitleFontOffset = 256 * kTextGlyphBytes;  // 4096
inline constexpr uint32_t kFontMemberBytes = kTitleFontOffset + 256 * kTitleGlyphBytes;

class Fonts {
 public:
  // The font block is `blocks.font`, read at each use.
  Fonts(platform::Machine& machine, screen::Screen& screen, const screen::ResourceBlocks& blocks);

  // Glyph `glyph` into the layer cell whose top row is at `offset`; with `italic` 1 the
  // upper eight rows are shifted one pixel right.
  void draw_glyph(uint8_t glyph, uint16_t offset, uint8_t italic);

  // The title field of an article record (39 bytes, NUL-terminated), centred.
  void show_title(const char (&title)[kTitleField]);

 private:
  platform::Machine& machine_;
  screen::Screen& screen_;
  const screen::ResourceBlocks& blocks_;
};

}  // namespace article
