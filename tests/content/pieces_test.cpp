// The piece files the generators draw: sizes of the panel and button looks, and inline
// pictures that fit the text layer.

#include <gtest/gtest.h>

#include "tools/issuegen/artwork.h"

namespace {

issuegen::FontGlyphs no_font() {
  return issuegen::split_font_file({});
}

TEST(MenuPic, PiecesHaveTheSizesOfThePanelAndTheButtons) {
  const std::vector<uint8_t> file = issuegen::build_menu_pic(no_font());
  EXPECT_EQ(file.size(), 36834u);
  const std::vector<kit::PieceSize> sizes = kit::piece_sizes(file);
  ASSERT_EQ(sizes.size(), 15u);
  EXPECT_EQ(sizes[0].rows, 64);
  EXPECT_EQ(sizes[0].bytes_per_row, 80);
  constexpr int kRows[7] = {40, 40, 40, 40, 40, 39, 40};
  constexpr int kBytes[7] = {7, 8, 7, 7, 8, 7, 7};
  for (int b = 0; b < 7; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(sizes[static_cast<size_t>(1 + b)].rows, kRows[b]);
    EXPECT_EQ(sizes[static_cast<size_t>(1 + b)].bytes_per_row, kBytes[b]);
    EXPECT_EQ(sizes[static_cast<size_t>(8 + b)].rows, kRows[b]);
    EXPECT_EQ(sizes[static_cast<size_t>(8 + b)].bytes_per_row, kBytes[b]);
  }
}

TEST(MenuPic, ButtonsSitSideBySideAndLookDifferentWhenPressed) {
  for (int b = 0; b < 7; ++b) {
    SCOPED_TRACE(b);
    const int next = b < 6 ? issuegen::kButtonColumns[static_cast<size_t>(b + 1)] : 51;
    EXPECT_EQ(issuegen::kButtonColumns[static_cast<size_t>(b)] +
                  issuegen::kButtonBytes[static_cast<size_t>(b)],
              next);
    const kit::Canvas up = issuegen::draw_button(b, false);
    const kit::Canvas down = issuegen::draw_button(b, true);
    // Raised: light top edge over a dark bottom edge; pressed: the other way round.
    EXPECT_GT(up.at(up.width() / 2, 1), up.at(up.width() / 2, up.height() - 2));
    EXPECT_LT(down.at(down.width() / 2, 1), down.at(down.width() / 2, down.height() - 2));
  }
}

TEST(VxPic, InlinePicturesAreOnePlaneAndFitTheLayer) {
  const std::vector<uint8_t> file = issuegen::build_inline_pic(no_font());
  const std::vector<kit::PieceSize> sizes = kit::piece_sizes(file);
  ASSERT_GE(sizes.size(), 3u);
  size_t total = 2 * sizes.size();
  for (const auto& s : sizes) {
    EXPECT_LE(s.bytes_per_row, 80);
    EXPECT_LE(s.rows, 352);
    EXPECT_EQ(s.rows % 16, 0);  // whole text lines
    total += 4 + static_cast<size_t>(s.rows * s.bytes_per_row);
  }
  EXPECT_EQ(file.size(), total);
  // The screen map and the mouse fit one column of a two-column page.
  EXPECT_LE(sizes[1].bytes_per_row, 38);
  EXPECT_LE(sizes[2].bytes_per_row, 38);
}

TEST(piece_file, PlanesHoldTheBitsOfThePixelValues) {
  kit::Canvas c(16, 1);
  c.set(0, 0, 0x5);   // planes 0 and 2
  c.set(15, 0, 0xA);  // planes 1 and 3
  const std::vector<uint8_t> piece = kit::planar_piece(c, 0, 0, 2, 1, 4);
  EXPECT_EQ(piece,
            (std::vector<uint8_t>{1, 0, 2, 0, 0x80, 0x00, 0x00, 0x01, 0x80, 0x00, 0x00, 0x01}));
  const std::vector<uint8_t> file = kit::piece_file({piece, {1, 0, 1, 0, 0xFF}});
  EXPECT_EQ(file[0], 4);
  EXPECT_EQ(file[2], 4 + piece.size());
}

}  // namespace
