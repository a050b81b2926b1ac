#include <gtest/gtest.h>

#include <vector>

#include "support/screen_rig.h"

namespace {

using vxtest::filled_piece;
using vxtest::Piece;
using vxtest::piece_file;
using vxtest::ScreenRig;

// A page composer that puts a fixed pattern into the layer.
class FakePage : public screen::PageComposer {
 public:
  FakePage(screen::Screen& screen, uint16_t index, uint16_t next)
      : screen_(screen), index_(index), next_(next) {}
  void lay_out_page() override {
    auto& bytes = screen_.text_layer().bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(i % 251 + 1);
    }
  }
  uint16_t page_index() const override { return index_; }
  bool has_next_page() const override { return next_ != 0xFFFF; }

 private:
  screen::Screen& screen_;
  uint16_t index_;
  uint16_t next_;
};

TEST(draw_panel_piece, EachPlaneGetsItsOwnRowsAndPlane3IsWrittenLast) {
  ScreenRig rig;
  // 3 rows of 2 bytes; byte value = 16 * plane + 2 * row + column + 1.
  Piece p{3, 2, {}};
  for (int k = 0; k < 4; ++k) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 2; ++c) {
        p.data.push_back(static_cast<uint8_t>(16 * k + 2 * r + c + 1));
      }
    }
  }
  rig.put(ScreenRig::kPanelSegment, piece_file({filled_piece(1, 1, 4, 0xEE), p}));
  rig.machine.set_video_mode(0x12);
  rig.screen.draw_panel_piece(1, 0x8200 + 5);
  for (int k = 0; k < 4; ++k) {
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(rig.plane(k, static_cast<uint16_t>(0x8200 + 5 + 80 * r + c)),
                  16 * k + 2 * r + c + 1)
            << k << " " << r << " " << c;
      }
    }
    EXPECT_EQ(rig.plane(k, 0x8200 + 5 + 2), 0) << "nothing beside the piece";
    EXPECT_EQ(rig.plane(k, 0x8200 + 5 + 240), 0) << "nothing below the piece";
  }
  // The pointer is shown again afterwards.
  EXPECT_EQ(rig.machine.mouse_driver().visibility(), -1);
}

TEST(draw_panel_piece, DamagedPieceWrapsInsideTheBlockAndDisplay) {
  ScreenRig rig;
  // A block of distinct bytes whose offset table points piece 0 at FFFEh: its rows word (4)
  // is the block's last, its bytes-per-row word wraps to the offset table (FFFEh bytes) and
  // its data starts at 0002h. Each plane is rows x bytes = 3FFF8h bytes on, FFF8h in 16 bits.
  std::vector<uint8_t> block(0x10000);
  for (size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  block[0] = 0xFE;
  block[1] = 0xFF;
  block[0xFFFE] = 4;
  block[0xFFFF] = 0;
  rig.put(ScreenRig::kPanelSegment, block);
  rig.machine.set_video_mode(0x12);
  rig.screen.draw_panel_piece(0, 0xFFF0);
  // Only the first row starts inside display memory; it is cut to 80 bytes and runs on from
  // FFFFh to 0000h. Each plane's source wraps inside the block.
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const auto plane = static_cast<uint16_t>(2 + k * 0xFFF8);
    for (uint16_t j = 0; j < 80; ++j) {
      ASSERT_EQ(rig.plane(k, static_cast<uint16_t>(0xFFF0 + j)),
                block[static_cast<uint16_t>(plane + j)])
          << j;
    }
    for (uint16_t at = 0x40; at < 0x40 + 80; ++at) {
      ASSERT_EQ(rig.plane(k, at), 0) << "the second row starts past the end: " << at;
    }
  }
}

TEST(draw_inline_picture, CopiesOnePlaneAndClipsAtTheLayerEdges) {
  const struct {
    const char* name;
    uint16_t offset;
    int rows_written;
    int bytes_written;
  } cases[] = {
      {"inside", 80 * 10 + 3, 4, 5},
      {"past the bottom", 80 * 350 + 3, 2, 5},
      {"past the right edge", 80 * 10 + 77, 4, 3},
      {"bottom right corner", 80 * 351 + 79, 1, 1},
      {"beyond the layer", 28160, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    // Piece 1: 4 rows of 5 bytes, byte = 10 * row + column + 1.
    Piece p{4, 5, {}};
    for (int r = 0; r < 4; ++r) {
      for (int j = 0; j < 5; ++j) {
        p.data.push_back(static_cast<uint8_t>(10 * r + j + 1));
      }
    }
    rig.put(ScreenRig::kInlineSegment, piece_file({filled_piece(1, 1, 1, 9), p}));
    rig.screen.draw_inline_picture(1, c.offset);
    const auto& layer = rig.screen.text_layer().bytes;
    size_t expected_set = 0;
    for (int r = 0; r < c.rows_written; ++r) {
      for (int j = 0; j < c.bytes_written; ++j) {
        EXPECT_EQ(layer[c.offset + 80u * r + j], 10 * r + j + 1);
        ++expected_set;
      }
    }
    size_t set = 0;
    for (uint8_t b : layer) {
      set += b != 0;
    }
    EXPECT_EQ(set, expected_set);
  }
}

TEST(ReaderScreen, BuildDrawsPanelAndButtonsAsTheirStatesSayWhileBlack) {
  ScreenRig rig;
  rig.put_menu_pic();
  EXPECT_EQ(rig.screen.button_states(), (std::array<uint8_t, 7>{0, 0, 7, 0, 0, 0, 0}));
  rig.screen.button_states()[4] = 7;
  rig.screen.build_reader_screen();
  EXPECT_EQ(rig.machine.vga().mode(), 0x12);
  EXPECT_TRUE(rig.palette.is_dark());
  EXPECT_EQ(rig.machine.vga().dac().entries(), platform::Dac::Palette{});
  EXPECT_EQ(rig.machine.vga().palette_registers()[15], 15);
  // The panel: piece 0, plane k bytes k + 1, rows 416 to 479.
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(rig.plane(k, 0x8200), k + 1);
    EXPECT_EQ(rig.plane(k, 0x8200 + 80 * 63 + 79), k + 1);
  }
  for (uint8_t b = 0; b < 7; ++b) {
    SCOPED_TRACE(static_cast<int>(b));
    const int piece = b + 1 + (b == 2 || b == 4 ? 7 : 0);
    const uint16_t at = static_cast<uint16_t>(0x8840 + screen::kButtonColumns[b]);
    EXPECT_EQ(rig.plane(0, at), 16 * piece + 1);
    EXPECT_EQ(rig.plane(3, at), 16 * piece + 4);
  }
  // The text area and the bands stay empty.
  EXPECT_EQ(rig.plane(0, 0x0F00), 0);
  EXPECT_EQ(rig.plane(0, 0), 0);
}

TEST(ReaderScreen, ButtonsAreRedrawnOnlyWhenTheirStateChanges) {
  ScreenRig rig;
  rig.put_menu_pic();
  rig.screen.build_reader_screen();
  const uint16_t at = 0x8840 + 7;  // button 1
  const auto look = [&] { return rig.plane(0, at); };
  rig.screen.disable_button(screen::kZoneNextPage);
  EXPECT_EQ(look(), 16 * 9 + 1);
  EXPECT_EQ(rig.screen.button_states()[1], 7);
  rig.machine.write_display(at, 0x55);  // a marker: a redraw would replace it
  rig.screen.disable_button(screen::kZoneNextPage);
  EXPECT_EQ(look(), 0x55);
  rig.screen.enable_button(screen::kZoneNextPage);
  EXPECT_EQ(look(), 16 * 2 + 1);
  EXPECT_EQ(rig.screen.button_states()[1], 0);
  rig.machine.write_display(at, 0x55);
  rig.screen.enable_button(screen::kZoneNextPage);
  EXPECT_EQ(look(), 0x55);
  // The looks alone do not change the states.
  rig.screen.draw_button_down(screen::kZoneNextPage);
  EXPECT_EQ(look(), 16 * 9 + 1);
  EXPECT_EQ(rig.screen.button_states()[1], 0);
  // Zones that name no button are ignored.
  rig.screen.disable_button(0x87);
  rig.screen.enable_button(0x00);
  rig.screen.draw_button_up(0xFF);
  EXPECT_EQ(rig.screen.button_states(), (std::array<uint8_t, 7>{0, 0, 7, 0, 0, 0, 0}));
}

TEST(show_page, PageButtonsFollowThePagePosition) {
  const struct {
    const char* name;
    uint16_t index;
    uint16_t next;
    uint8_t previous_state;
    uint8_t next_state;
  } cases[] = {
      {"first page of several", 0, 500, 7, 0},
      {"middle page", 3, 900, 0, 0},
      {"last page", 4, 0xFFFF, 0, 7},
      {"one-page article", 0, 0xFFFF, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    rig.put_menu_pic();
    rig.screen.build_reader_screen();
    FakePage page(rig.screen, c.index, c.next);
    rig.screen.show_page(page);
    EXPECT_EQ(rig.screen.button_states()[0], c.previous_state);
    EXPECT_EQ(rig.screen.button_states()[1], c.next_state);
    EXPECT_EQ(rig.screen.button_states()[2], 7);
    EXPECT_EQ(rig.plane(0, 0x8840 + 0), 16 * (1 + c.previous_state) + 1);
    EXPECT_EQ(rig.plane(0, 0x8840 + 7), 16 * (2 + c.next_state) + 1);
    EXPECT_EQ(rig.machine.mouse_driver().visibility(), -1);
  }
}

TEST(show_page, DarkScreenGetsAPlainCopyInFifteen) {
  ScreenRig rig;
  rig.put_menu_pic();
  rig.screen.build_reader_screen();  // leaves the map mask at plane 3 after its last button
  rig.machine.out(0x3C4, 2);
  rig.machine.out(0x3C5, 8);
  rig.music_playing = true;
  rig.speed_value = 200;
  int sleeps = 0;
  rig.host.on_sleep = [&](uint64_t) { ++sleeps; };
  FakePage page(rig.screen, 0, 0xFFFF);
  rig.screen.show_page(page);
  EXPECT_EQ(sleeps, 0) << "no transition pacing on a dark screen";
  const auto& layer = rig.screen.text_layer().bytes;
  for (uint16_t i = 0; i < layer.size(); ++i) {
    ASSERT_EQ(rig.planes_agree(static_cast<uint16_t>(0x0F00 + i)), layer[i]) << i;
  }
  EXPECT_EQ(rig.plane(0, 0x0F00 - 1), 0) << "rows 32-47 stay blank";
  EXPECT_EQ(rig.plane(0, 0x0F00 + 28160), 0) << "rows 400-415 stay blank";
}

}  // namespace
