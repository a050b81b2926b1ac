#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/screen_rig.h"

namespace {

using vxtest::ScreenRig;

TEST(draw_glyph, ItalicShiftsTheUpperEightRowsOnly) {
  const struct {
    uint8_t italic;
    uint8_t upper;
    uint8_t lower;
  } cases[] = {{0, 0xFF, 0xFF}, {1, 0x7F, 0xFF}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.italic));
    ScreenRig rig;
    rig.put_fonts();
    auto& layer = rig.screen.text_layer().bytes;
    layer.fill(0xAA);  // a cell's old content is replaced whole
    rig.fonts.draw_glyph(0xFF, 80 * 16 + 3, c.italic);
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(layer[80 * 16 + 3 + 80 * r], r < 8 ? c.upper : c.lower) << r;
    }
    EXPECT_EQ(layer[80 * 16 + 2], 0xAA);
    EXPECT_EQ(layer[80 * 16 + 4], 0xAA);
    EXPECT_EQ(layer[80 * 32 + 3], 0xAA);
  }
}

TEST(draw_glyph, ACellPastTheLayerEndIsCut) {
  ScreenRig rig;
  rig.put_fonts();
  auto& layer = rig.screen.text_layer().bytes;
  rig.fonts.draw_glyph('A', 80 * 350 + 7, 0);  // rows 350 and 351 fit
  EXPECT_EQ(layer[80 * 350 + 7], 'A');
  EXPECT_EQ(layer[80 * 351 + 7], 'A');
  rig.fonts.draw_glyph('B', 0xFFF0, 1);  // nothing fits
  size_t set = 0;
  for (uint8_t b : layer) {
    set += b != 0;
  }
  EXPECT_EQ(set, 2u);
}

TEST(show_title, CentresUpTo38GlyphsOnRows0To31) {
  const struct {
    const char* name;
    std::string field;  // up to 39 bytes; the rest of the field is 00h
    int first_column;
    int glyphs;
  } cases[] = {
      {"empty", "", 40, 0},
      {"one glyph", "A", 39, 1},
      {"38 glyphs", std::string(38, 'M'), 2, 38},
      {"no 00h in the field", std::string(39, 'W'), 2, 38},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    rig.put_fonts();
    rig.machine.set_video_mode(0x12);
    rig.machine.out(0x3C4, 2);
    rig.machine.out(0x3C5, 8);  // plane 3 alone, as the panel drawing leaves it
    for (uint16_t i = 0; i < 80 * 40; ++i) {
      rig.machine.write_display(i, 0x33);  // an old title and the rows below
    }
    rig.screen.text_layer().bytes.fill(0x77);
    char field[39] = {};
    std::memcpy(field, c.field.data(), c.field.size());
    rig.fonts.show_title(field);
    const uint8_t g = c.glyphs ? static_cast<uint8_t>(c.field[0]) : 0;
    for (int r = 0; r < 32; ++r) {
      for (int col = 0; col < 80; ++col) {
        const int rel = col - c.first_column;
        int expected = 0;
        if (rel >= 0 && rel < 2 * c.glyphs) {
          expected = rel % 2 == 0 ? g : 255 - g;
        }
        ASSERT_EQ(rig.planes_agree(static_cast<uint16_t>(80 * r + col)), expected)
            << r << " " << col;
      }
    }
    EXPECT_EQ(rig.plane(3, 80 * 32), 0x33) << "row 32 is not touched";
    EXPECT_EQ(rig.screen.text_layer().bytes[2560], 0x77) << "layer rows 32 on are kept";
  }
}

}  // namespace
