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

#include "psf.h"

namespace issuegen {

inline constexpr size_t kTextFontBytes = 4096;
inline constexpr size_t kTitleFontBytes = 16384;
inline constexpr size_t kFontFileBytes = kTextFontBytes + kTitleFontBytes;
inline constexpr uint8_t kPictogramLeft = 0x83;
inline constexpr uint8_t kPictogramRight = 0x84;

// The code point each byte shows in either font (0: blank or, in the title font, the
// pictogram).
char32_t text_code_point(uint8_t b);
char32_t title_code_point(uint8_t b);

// The pictogram: 32 x 32 pixels, 4 bytes a row, bit 7 the leftmost.
std::array<uint8_t, 128> pictogram();

// The 8 x 16 font alone, 4096 bytes: the machine's text screen font (the window's text
// mode), the same glyphs as VX.CHR's TextFont. Nothing when the font is not 8 x 16.
std::optional<std::vector<uint8_t>> build_text_font(const PsfFont& text, std::string* error);

// "VX.CHR" from an 8 x 16 and a 16 x 32 font. Characters a font lacks stay blank.
std::optional<std::vector<uint8_t>> build_font_file(const PsfFont& text, const PsfFont& title,
                                                    std::string* error);

}  // namespace issuegen
