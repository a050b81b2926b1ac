// The font member's layout: the Hungarian letters at their places in both fonts, the title
// font's own positions, and the font reader on a small font made here.

#include <gtest/gtest.h>

#include <cstdlib>

#include "tools/kit/font_layout.h"
#include "tools/kit/psf.h"

namespace {

constexpr const char* kTextFont = "/usr/share/consolefonts/Uni2-VGA16.psf.gz";
constexpr const char* kTitleFont = "/usr/share/consolefonts/Uni2-VGA32x16.psf.gz";

std::vector<uint8_t> text_glyph(const std::vector<uint8_t>& file, int b) {
  return {file.begin() + 16 * b, file.begin() + 16 * b + 16};
}
std::vector<uint8_t> title_glyph(const std::vector<uint8_t>& file, int b) {
  return {file.begin() + 4096 + 64 * b, file.begin() + 4096 + 64 * b + 64};
}
bool blank(const std::vector<uint8_t>& g) {
  for (uint8_t v : g) {
    if (v != 0) {
      return false;
    }
  }
  return true;
}

class FontFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    text_ = kit::read_font(kTextFont, &error);
    title_ = kit::read_font(kTitleFont, &error);
    ASSERT_TRUE(text_ && title_) << error << " (scripts/install-deps installs the fonts)";
    const auto file = kit::build_font_file(*text_, *title_, &error);
    ASSERT_TRUE(file) << error;
    file_ = *file;
  }
  std::optional<kit::BitmapFont> text_;
  std::optional<kit::BitmapFont> title_;
  std::vector<uint8_t> file_;
};

struct Letter {
  int byte;
  char32_t cp;
};

// Every Hungarian letter and where both fonts keep it.
constexpr Letter kHungarian[] = {
    {0x8F, U'Á'}, {0x93, U'ő'}, {0x95, U'Ó'}, {0x96, U'ű'}, {0x97, U'Ú'}, {0x98, U'Ű'},
    {0xA7, U'Ő'}, {0x81, U'ü'}, {0x82, U'é'}, {0x90, U'É'}, {0x94, U'ö'}, {0x99, U'Ö'},
    {0x9A, U'Ü'}, {0xA0, U'á'}, {0xA1, U'í'}, {0xA2, U'ó'}, {0xA3, U'ú'},
};

TEST_F(FontFile, HungarianLettersStandAtTheirPlacesInBothFonts) {
  for (const Letter& l : kHungarian) {
    SCOPED_TRACE(l.byte);
    ASSERT_NE(text_->glyph_for(l.cp), nullptr);
    ASSERT_NE(title_->glyph_for(l.cp), nullptr);
    EXPECT_EQ(text_glyph(file_, l.byte), *text_->glyph_for(l.cp));
    EXPECT_EQ(title_glyph(file_, l.byte), *title_->glyph_for(l.cp));
    EXPECT_FALSE(blank(text_glyph(file_, l.byte)));
  }
  // Plain letters too, and the blank.
  EXPECT_EQ(text_glyph(file_, 'A'), *text_->glyph_for(U'A'));
  EXPECT_TRUE(blank(text_glyph(file_, ' ')));
  EXPECT_TRUE(blank(title_glyph(file_, ' ')));
}

TEST_F(FontFile, TitleFontHasItsOwnPositions) {
  EXPECT_EQ(title_glyph(file_, 0x85), *title_->glyph_for(U'á'));
  EXPECT_EQ(title_glyph(file_, 0x8D), *title_->glyph_for(U'Í'));
  EXPECT_EQ(text_glyph(file_, 0x85), *text_->glyph_for(U'à'));
  EXPECT_EQ(text_glyph(file_, 0x8D), *text_->glyph_for(U'ì'));
  // 83h and 84h: the two halves of the pictogram, 16 pixels each.
  const std::array<uint8_t, 128> icon = kit::pictogram();
  for (int y = 0; y < 32; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(title_glyph(file_, 0x83)[2 * y], icon[4 * y]);
    EXPECT_EQ(title_glyph(file_, 0x83)[2 * y + 1], icon[4 * y + 1]);
    EXPECT_EQ(title_glyph(file_, 0x84)[2 * y], icon[4 * y + 2]);
    EXPECT_EQ(title_glyph(file_, 0x84)[2 * y + 1], icon[4 * y + 3]);
  }
  EXPECT_FALSE(blank(title_glyph(file_, 0x83)));
  EXPECT_FALSE(blank(title_glyph(file_, 0x84)));
  EXPECT_EQ(text_glyph(file_, 0x83), *text_->glyph_for(U'â'));
}

TEST(Psf, ReadsVersionTwoWithItsUnicodeTable) {
  // Two 8 x 2 glyphs: glyph 0 for 'A' and U+0151, glyph 1 for U+2500 and a sequence.
  // One list (GCC 12 at -O3 warns, -Warray-bounds, on inserting lists behind the header);
  // a line per part, which the formatter would reflow.
  // clang-format off
  const std::vector<uint8_t> d = {
      0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
      2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0,                   // the header
      0x81, 0x42, 0xFF, 0x00,                                           // the glyphs
      'A', 0xC5, 0x91, 0xFF, 0xE2, 0x94, 0x80, 0xFE, 'e', 0xCC, 0x81, 0xFF};  // their table
  // clang-format on
  std::string error;
  const auto font = kit::parse_psf(d, &error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->width, 8);
  EXPECT_EQ(font->height, 2);
  ASSERT_NE(font->glyph_for(U'ő'), nullptr);
  EXPECT_EQ(*font->glyph_for(U'ő'), (std::vector<uint8_t>{0x81, 0x42}));
  EXPECT_EQ(*font->glyph_for(U'─'), (std::vector<uint8_t>{0xFF, 0x00}));
  EXPECT_EQ(font->glyph_for(U'e'), nullptr);  // only part of a sequence
}

TEST(Psf, RejectsTruncatedFonts) {
  std::string error;
  const std::vector<uint8_t> psf1 = {0x36, 0x04, 0x00, 16, 1, 2, 3};
  EXPECT_FALSE(kit::parse_psf(psf1, &error));
  EXPECT_FALSE(kit::parse_psf({1, 2, 3}, &error));
}

}  // namespace
