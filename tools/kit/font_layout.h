#pragma once
// Lays two console fonts out as the font member "VX.CHR": the 8 x 16 TextFont (256 glyphs
// of 16 bytes) and the 16 x 32 TitleFont (256 glyphs of 64 bytes, two bytes a row), both in
// the character layout of the issue (code page 437 with the Hungarian letters). The
// TitleFont has á at 85h, Í at 8Dh and a floppy-disk pictogram over 83h and 84h.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "article/fonts.h"
#include "tools/kit/psf.h"

namespace kit {

inline constexpr size_t kTextFontBytes = article::kTitleFontOffset;
// The two fonts' cells, in pixels.
inline constexpr int kTextCellWidth = 8;
inline constexpr int kTextCellHeight = 16;
inline constexpr int kTitleCellWidth = 16;
inline constexpr int kTitleCellHeight = 32;
inline constexpr size_t kFontFileBytes = article::kFontMemberBytes;
inline constexpr uint8_t kPictogramLeft = 0x83;
inline constexpr uint8_t kPictogramRight = 0x84;

// The code point each byte shows in either font (0: blank or, in the title font, the
// pictogram).
char32_t text_code_point(uint8_t b);
char32_t title_code_point(uint8_t b);

// The pictogram: 32 x 32 pixels, 4 bytes a row, bit 7 the leftmost.
std::array<uint8_t, 128> pictogram();

// A glyph with code point kPositionCodeBase + b goes to byte b as it stands, whatever the
// layout puts there: so a maker can place a pictogram, and the fonts written back from a
// "VX.CHR" keep positions the layout cannot name (a second á, the pictogram, blanks).
inline constexpr char32_t kPositionCodeBase = 0xF700;

// The characters every issue needs in each font: printable ASCII and the Hungarian letters
// of the layout (the text font has no Í; the title font has it at 8Dh).
bool needed_in_text(uint8_t b);
bool needed_in_title(uint8_t b);

// "VX.CHR" from an 8 x 16 and a 16 x 32 font. Every needed character a font lacks is an
// error (all of them are listed in `error`, one a line, naming `text_name` or
// `title_name`); other characters it lacks stay blank. The title font's pictogram is drawn
// in at 83h/84h unless the title font places glyphs there by position.
std::optional<std::vector<uint8_t>> build_font_file(
    const BitmapFont& text, const BitmapFont& title, std::string* error,
    const std::string& text_name = "the text font",
    const std::string& title_name = "the title font");

// Characters a font needs that come out as one glyph in a "VX.CHR" (so that the reader
// cannot tell them apart): each group two or more distinct code points, in order, of
// the title font or the text font. Blank glyphs are not compared.
std::vector<std::vector<char32_t>> same_glyphs(const std::vector<uint8_t>& member, bool title);

// How many rows glyph `b` of one font of a "VX.CHR" has ink in, top to bottom (the
// height of a capital, say).
int ink_height(const std::vector<uint8_t>& member, bool title, uint8_t b);

// Both fonts of a "VX.CHR" (20,480 bytes) as cell fonts of 256 glyphs in byte order, and
// the code point of each glyph such that build_font_file gives the same bytes back.
struct SplitFonts {
  BitmapFont text;
  BitmapFont title;
  std::vector<char32_t> text_code_points;
  std::vector<char32_t> title_code_points;
};
SplitFonts split_font_member(const std::vector<uint8_t>& member);

}  // namespace kit
