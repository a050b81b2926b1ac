#include "input/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "container/fatal.h"
#include "platform/keyboard.h"
#include "screen/palette.h"
#include "screen/screen.h"
#include "support/test_engine.h"
#include "tools/rig/engine_error.h"

namespace {

using platform::BiosKeyboard;

constexpr uint8_t kScanUp = 0x48, kScanLeft = 0x4B, kScanRight = 0x4D, kScanDown = 0x50;

// A "MENU.PIC" in a memory block whose piece p is 2 rows of 1 byte, plane k's bytes holding
// p * 16 + k: a button's look on screen tells which piece was drawn last.
uint16_t make_panel_block(platform::Machine& machine) {
  constexpr int kPieces = 15;
  std::vector<uint8_t> file(kPieces * 2);
  for (int p = 0; p < kPieces; ++p) {
    const size_t at = file.size();
    file[static_cast<size_t>(p) * 2] = static_cast<uint8_t>(at);
    file[static_cast<size_t>(p) * 2 + 1] = static_cast<uint8_t>(at >> 8);
    for (uint8_t b : {2, 0, 1, 0}) {
      file.push_back(b);
    }
    for (int k = 0; k < 4; ++k) {
      file.push_back(static_cast<uint8_t>(p * 16 + k));
      file.push_back(static_cast<uint8_t>(p * 16 + k));
    }
  }
  const auto block = machine.dos().memory().allocate(static_cast<uint16_t>(file.size() / 16 + 1));
  for (size_t i = 0; i < file.size(); ++i) {
    machine.memory().write8(block.segment, static_cast<uint16_t>(i), file[i]);
  }
  return block.segment;
}

struct InputRig {
  InputRig() {
    t.machine.set_video_mode(0x12);
    blocks.panel = make_panel_block(t.machine);
    input.set_up_pointer();
  }
  // Puts the pointer at (x, y) with the mouse buttons given and polls once.
  uint8_t poll_at(int x, int y, bool down) {
    t.machine.mouse_driver().host_move_to(x, y);
    t.machine.mouse_driver().host_set_buttons(down ? 1 : 0);
    return input.poll_input();
  }
  platform::MouseDriver::Status pointer() { return t.machine.mouse_driver().status(); }
  void key(uint8_t scan) { t.machine.keyboard().host_key(scan, 0); }
  uint16_t head() { return t.machine.memory().read16(0x40, BiosKeyboard::kHead); }
  uint16_t tail() { return t.machine.memory().read16(0x40, BiosKeyboard::kTail); }
  // Plane 0 of button b's top-left byte: 16 x the piece last drawn there.
  uint8_t button_look(int b) {
    return t.machine.vga().memory().plane(
        0, static_cast<uint16_t>(0x8840 + screen::kButtonColumns[b]));
  }
  uint8_t display(uint16_t offset) { return t.machine.vga().memory().plane(0, offset); }

  vxtest::TestEngine t;
  article::LinkTable& links = t.engine.layout().links();
  screen::ResourceBlocks& blocks = t.engine.blocks();
  screen::Screen& screen = t.engine.screen();
  input::Input& input = t.engine.input();
};

TEST(set_up_pointer, PositionRangesAndRatio) {
  InputRig rig;
  const auto& mouse = rig.t.machine.mouse_driver();
  EXPECT_EQ(rig.pointer().x, 80);
  EXPECT_EQ(rig.pointer().y, 88);
  EXPECT_EQ(mouse.min_x(), -1);
  EXPECT_EQ(mouse.max_x(), 639);
  EXPECT_EQ(mouse.min_y(), 47);
  EXPECT_EQ(mouse.max_y(), 479);
  EXPECT_EQ(mouse.mickeys_x(), 10);
  EXPECT_EQ(mouse.mickeys_y(), 10);
  EXPECT_FALSE(mouse.pointer_visible());
}

TEST(set_up_pointer, NoDriverEndsWithMsgNoMouse) {
  vxtest::TestEngine t({.mouse_installed = false});
  try {
    t.engine.input().set_up_pointer();
    FAIL() << "no ending";
  } catch (const rig::EngineError& e) {
    EXPECT_EQ(e.message(), container::kMsgNoMouse);
  }
}

struct HitCase {
  int x, y;
  uint8_t zone;
};

TEST(hit_test, Edges) {
  InputRig rig;
  const std::vector<HitCase> cases = {
      {-1, 100, 4},      // X = 0: left half, line 4 ((101 - 48) / 16 = 3)
      {-1, 47, 1},       // Y = 48: first line
      {100, 46, 0},      // Y = 47: above the text area
      {0, 398, 22},      // Y = 399: last line, left half
      {400, 398, 44},    // and right half
      {0, 399, 0},       // Y = 400: below the text area
      {318, 200, 10},    // X = 319: still left
      {319, 200, 32},    // X = 320: right half
      {639, 63, 24},     // X = 640: right half of line 2
      {6, 450, 0},       // X = 7: left of button 0
      {7, 450, 0x80},    // X = 8
      {50, 450, 0x80},   // X = 51: still button 0
      {51, 450, 0},      // X = 52: between buttons
      {65, 439, 0x81},   // X = 66, Y = 440: button 1, top row
      {65, 438, 0},      // Y = 439: above the bar
      {65, 471, 0x81},   // Y = 472: bottom row
      {65, 472, 0},      // Y = 473: below the bar
      {200, 450, 0x83},  // scheme
      {359, 450, 0x86},  // X = 360: quit
      {403, 450, 0x86},  // X = 404
      {404, 450, 0},     // X = 405
      {130, 450, 0},     // back: disabled at start
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
    EXPECT_EQ(rig.input.hit_test(static_cast<int16_t>(c.x), static_cast<int16_t>(c.y)), c.zone);
  }
  rig.screen.button_states()[2] = screen::kButtonEnabled;
  EXPECT_EQ(rig.input.hit_test(130, 450), 0x82);
}

TEST(zone_line_offset, HalvesAndLines) {
  EXPECT_EQ(input::Input::zone_line_offset(1), 0);
  EXPECT_EQ(input::Input::zone_line_offset(22), 21 * 1280);
  EXPECT_EQ(input::Input::zone_line_offset(23), 40);
  EXPECT_EQ(input::Input::zone_line_offset(44), 21 * 1280 + 40);
}

struct ArrowCase {
  const char* name;
  int x, y;
  std::vector<uint8_t> keys;
  int to_x, to_y;
};

TEST(poll_input, ArrowKeys) {
  const std::vector<ArrowCase> cases = {
      {"left stops at 0", 10, 200, {kScanLeft}, 0, 200},
      {"left from -1", -1, 200, {kScanLeft}, 0, 200},
      {"left", 100, 200, {kScanLeft}, 84, 200},
      {"right stops at 639", 630, 200, {kScanRight}, 639, 200},
      {"up stops at 47", 300, 50, {kScanUp}, 300, 47},
      {"down stops at 479", 300, 470, {kScanDown}, 300, 479},
      {"down", 300, 100, {kScanDown}, 300, 116},
      {"only the latest key counts", 300, 200, {kScanLeft, kScanRight}, 316, 200},
      {"a non-arrow key after arrows moves nothing",
       300,
       200,
       {kScanLeft, kScanUp, 0x1C},
       300,
       200},
  };
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    InputRig rig;
    rig.t.machine.mouse_driver().host_move_to(c.x, c.y);
    for (uint8_t k : c.keys) {
      rig.key(k);
    }
    EXPECT_EQ(rig.input.poll_input(), 0);
    EXPECT_EQ(rig.pointer().x, c.to_x);
    EXPECT_EQ(rig.pointer().y, c.to_y);
    EXPECT_EQ(rig.head(), rig.tail()) << "every waiting key is discarded";
    // The next poll finds no key and leaves the pointer where it is.
    EXPECT_EQ(rig.input.poll_input(), 0);
    EXPECT_EQ(rig.pointer().x, c.to_x);
  }
}

TEST(latest_scan_code, EmptyQueueAndRingWrap) {
  InputRig rig;
  EXPECT_EQ(rig.input.latest_scan_code(), 0);
  // The most recent key sits in the last entry (003Ch) and the tail has wrapped to 001Eh.
  auto& memory = rig.t.machine.memory();
  memory.write16(0x40, 0x3A, 0x4B00);
  memory.write16(0x40, 0x3C, 0x4D00);
  memory.write16(0x40, BiosKeyboard::kHead, 0x3A);
  memory.write16(0x40, BiosKeyboard::kTail, 0x1E);
  EXPECT_EQ(rig.input.latest_scan_code(), kScanRight);
  EXPECT_EQ(rig.head(), 0x1E);
  EXPECT_EQ(rig.input.latest_scan_code(), 0);
  // An ordinary key after the wrap.
  rig.key(0x1C);
  EXPECT_EQ(rig.input.latest_scan_code(), 0x1C);
}

TEST(is_button_down, MouseButtonsAndEitherShift) {
  InputRig rig;
  EXPECT_FALSE(rig.input.is_button_down());
  for (uint16_t buttons : {1, 2, 4}) {
    rig.t.machine.mouse_driver().host_set_buttons(buttons);
    EXPECT_TRUE(rig.input.is_button_down());
  }
  rig.t.machine.mouse_driver().host_set_buttons(0);
  rig.t.machine.keyboard().host_set_shift(true, false);
  EXPECT_TRUE(rig.input.is_button_down());
  rig.input.wait_button_down();  // returns at once
  rig.t.machine.keyboard().host_set_shift(false, true);
  EXPECT_TRUE(rig.input.is_button_down());
  rig.t.machine.keyboard().host_set_shift(false, false);
  EXPECT_FALSE(rig.input.is_button_down());
}

TEST(poll_input, ButtonFiresOnReleaseOverItself) {
  InputRig rig;
  EXPECT_EQ(rig.button_look(3), 0);
  EXPECT_EQ(rig.poll_at(200, 450, true), 0);
  EXPECT_EQ(rig.input.held_button(), 0x83);
  EXPECT_EQ(rig.button_look(3), (3 + 8) * 16) << "down look";
  EXPECT_EQ(rig.poll_at(200, 450, true), 0);
  EXPECT_EQ(rig.poll_at(200, 450, false), 0x83);
  EXPECT_EQ(rig.input.held_button(), 0);
  EXPECT_EQ(rig.button_look(3), (3 + 1) * 16) << "up look";
  EXPECT_EQ(rig.poll_at(200, 450, false), 0);
}

TEST(poll_input, PressSlideOffAndReleaseGivesNothing) {
  InputRig rig;
  rig.links[4] = 1;
  EXPECT_EQ(rig.poll_at(20, 450, true), 0);
  EXPECT_EQ(rig.input.held_button(), 0x80);
  // Held: another button and a text line do nothing, the down look stays.
  EXPECT_EQ(rig.poll_at(200, 450, true), 0);
  EXPECT_EQ(rig.poll_at(20, 120, true), 0);
  EXPECT_EQ(rig.input.held_button(), 0x80);
  EXPECT_EQ(rig.button_look(0), 8 * 16);
  EXPECT_EQ(rig.button_look(3), 0) << "the other button was not pressed";
  EXPECT_EQ(rig.poll_at(20, 120, false), 0);
  EXPECT_EQ(rig.input.held_button(), 0);
  EXPECT_EQ(rig.button_look(0), 1 * 16);
}

TEST(poll_input, LinePressSlidingOntoAButtonFiresItOnRelease) {
  InputRig rig;
  EXPECT_EQ(rig.poll_at(100, 100, true), 4);
  EXPECT_EQ(rig.poll_at(620, 450, true), 0);  // X = 621: nothing
  EXPECT_EQ(rig.poll_at(370, 450, true), 0);
  EXPECT_EQ(rig.input.held_button(), 0x86);
  EXPECT_EQ(rig.poll_at(370, 450, false), 0x86);
}

TEST(poll_input, HoldingOverATextLineReturnsItEveryPoll) {
  InputRig rig;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rig.poll_at(400, 100, true), 26);  // with or without a link
  }
  EXPECT_EQ(rig.poll_at(400, 130, true), 28);
  EXPECT_EQ(rig.poll_at(400, 130, false), 0);
  EXPECT_EQ(rig.poll_at(100, 20, true), 1) << "the range keeps the pointer below the title";
}

TEST(poll_input, DisabledButtonNeitherPressesNorFires) {
  InputRig rig;
  rig.links[0] = 1;
  EXPECT_EQ(rig.poll_at(10, 60, false), 0);
  EXPECT_EQ(rig.input.highlighted_zone(), 1);
  EXPECT_EQ(rig.poll_at(130, 450, true), 0);  // back: disabled
  EXPECT_EQ(rig.input.held_button(), 0);
  EXPECT_EQ(rig.input.highlighted_zone(), 0);
  EXPECT_EQ(rig.button_look(2), 0) << "not drawn";
  EXPECT_EQ(rig.poll_at(130, 450, false), 0);
}

TEST(poll_input, HighlightInvertsAndRestoresTheHalfLine) {
  InputRig rig;
  auto& layer = rig.screen.text_layer().bytes;
  for (size_t i = 0; i < layer.size(); ++i) {
    layer[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  rig.links[4] = 10;   // zone 5: left half of line 5
  rig.links[26] = 20;  // zone 27: right half of line 5
  // Checks zone z's half line on screen: inverted, plain (the layer) or untouched (0).
  enum Look { kUntouched, kPlain, kInverted };
  auto check = [&](uint8_t z, Look look) {
    const uint16_t start = input::Input::zone_line_offset(z);
    for (uint16_t r = 0; r < 16; ++r) {
      for (uint16_t i = 0; i < 40; ++i) {
        const uint16_t at = static_cast<uint16_t>(start + r * 80 + i);
        const uint8_t want = look == kUntouched ? 0
                             : look == kPlain   ? layer[at]
                                                : static_cast<uint8_t>(~layer[at]);
        ASSERT_EQ(rig.display(static_cast<uint16_t>(at + 0xF00)), want)
            << "zone " << int(z) << " row " << r << " byte " << i;
        for (int k = 1; k < 4; ++k) {
          ASSERT_EQ(rig.t.machine.vga().memory().plane(k, static_cast<uint16_t>(at + 0xF00)), want);
        }
      }
    }
  };
  const int visibility = rig.t.machine.mouse_driver().visibility();
  EXPECT_EQ(rig.poll_at(100, 120, false), 0);  // Y = 121: line 5, left
  EXPECT_EQ(rig.input.highlighted_zone(), 5);
  check(5, kInverted);
  check(27, kUntouched);
  EXPECT_EQ(rig.display(0xF00 + 4 * 1280 - 1), 0) << "nothing outside the half line";
  EXPECT_EQ(rig.display(0xF00 + 5 * 1280), 0);
  EXPECT_EQ(rig.t.machine.mouse_driver().visibility(), visibility) << "hides and shows pair up";
  // Along the line to its right half: restore the left, invert the right.
  EXPECT_EQ(rig.poll_at(500, 120, false), 0);
  EXPECT_EQ(rig.input.highlighted_zone(), 27);
  check(5, kPlain);
  check(27, kInverted);
  // Onto a line without a link: restored, nothing lit.
  EXPECT_EQ(rig.poll_at(500, 200, false), 0);
  EXPECT_EQ(rig.input.highlighted_zone(), 0);
  check(27, kPlain);
  // Staying in place changes nothing on screen.
  rig.t.machine.write_display(0xF00 + 4 * 1280, 0x55);
  EXPECT_EQ(rig.poll_at(500, 200, false), 0);
  EXPECT_EQ(rig.display(0xF00 + 4 * 1280), 0x55);
}

TEST(poll_input, OneColumnPageAnswersOnlyInTheLeftHalf) {
  InputRig rig;
  for (int i = 0; i < 22; ++i) {
    rig.links[static_cast<size_t>(i)] = static_cast<uint16_t>(100 + i);
  }
  EXPECT_EQ(rig.poll_at(500, 120, false), 0);
  EXPECT_EQ(rig.input.highlighted_zone(), 0) << "right half: entries 22 to 43 are 0";
  EXPECT_EQ(rig.display(0xF00 + 4 * 1280 + 40), 0);
  EXPECT_EQ(rig.poll_at(100, 120, false), 0);
  EXPECT_EQ(rig.input.highlighted_zone(), 5);
  EXPECT_TRUE(rig.input.has_link(5));
  EXPECT_FALSE(rig.input.has_link(27));
  EXPECT_FALSE(rig.input.has_link(0));
  EXPECT_FALSE(rig.input.has_link(0x80));
}

TEST(poll_input, QuitRequestIsTheQuitButton) {
  InputRig rig;
  rig.t.machine.request_quit();
  EXPECT_EQ(rig.input.poll_input(), 0x86);
  rig.input.wait_button_down();  // returns instead of waiting for ever
}

TEST(poll_input, PanelKeysPressAndReleaseTheirButton) {
  using platform::PanelKey;
  struct Case {
    PanelKey key;
    uint8_t zone;
  };
  for (const Case c : {Case{PanelKey::kPreviousPage, 0x80}, Case{PanelKey::kNextPage, 0x81},
                       Case{PanelKey::kBack, 0x82}, Case{PanelKey::kQuit, 0x86}}) {
    SCOPED_TRACE(static_cast<int>(c.zone));
    InputRig rig;
    rig.screen.button_states()[2] = screen::kButtonEnabled;
    rig.links[4] = 1;
    EXPECT_EQ(rig.poll_at(100, 120, false), 0);
    EXPECT_EQ(rig.input.highlighted_zone(), 5);
    rig.t.machine.panel_keys().push(c.key);
    // The press: the down look, no event, the highlight gone as for a press on the panel.
    EXPECT_EQ(rig.poll_at(100, 120, false), 0);
    EXPECT_EQ(rig.input.held_button(), c.zone);
    EXPECT_EQ(rig.button_look(c.zone - 0x80), (c.zone - 0x80 + 8) * 16);
    EXPECT_EQ(rig.input.highlighted_zone(), 0);
    // The release fires it wherever the pointer stands.
    EXPECT_EQ(rig.poll_at(100, 120, false), c.zone);
    EXPECT_EQ(rig.button_look(c.zone - 0x80), (c.zone - 0x80 + 1) * 16);
    EXPECT_EQ(rig.poll_at(100, 120, false), 0);
    EXPECT_EQ(rig.input.highlighted_zone(), 5) << "the line under the pointer again";
  }
}

TEST(poll_input, PanelKeyOfADisabledButtonDoesNothing) {
  InputRig rig;  // back starts disabled
  rig.t.machine.panel_keys().push(platform::PanelKey::kBack);
  rig.t.machine.panel_keys().push(platform::PanelKey::kNextPage);
  EXPECT_EQ(rig.poll_at(100, 120, false), 0);
  EXPECT_EQ(rig.input.held_button(), 0);
  EXPECT_EQ(rig.button_look(2), 0) << "not drawn";
  EXPECT_EQ(rig.poll_at(100, 120, false), 0) << "the next key's press";
  EXPECT_EQ(rig.poll_at(100, 120, false), 0x81);
}

TEST(poll_input, PanelKeyWaitsWhileTheButtonIsHeld) {
  InputRig rig;
  EXPECT_EQ(rig.poll_at(200, 450, true), 0);  // the scheme button held with the mouse
  rig.t.machine.panel_keys().push(platform::PanelKey::kNextPage);
  EXPECT_EQ(rig.poll_at(200, 450, true), 0);
  EXPECT_EQ(rig.input.held_button(), 0x83);
  EXPECT_EQ(rig.poll_at(200, 450, false), 0x83);
  EXPECT_EQ(rig.poll_at(200, 450, false), 0);
  EXPECT_EQ(rig.poll_at(200, 450, false), 0x81);
}

TEST(wait_button_down, TellsTheHostItWaitsUntilTheButtonIsDown) {
  // The host may take Enter, Space and Esc for the button only while the program waits.
  InputRig rig;
  std::vector<bool> awaited_at_polls;
  rig.t.host.set_poll_hook([&](platform::InputSink& sink) {
    awaited_at_polls.push_back(sink.button_awaited());
    if (awaited_at_polls.size() == 3) {
      sink.set_buttons(1);  // a key taken for the button at the third look
    }
  });
  EXPECT_FALSE(rig.t.machine.input().button_awaited());
  rig.input.wait_button_down();
  EXPECT_EQ(awaited_at_polls, (std::vector<bool>{true, true, true}));
  EXPECT_FALSE(rig.t.machine.input().button_awaited()) << "the reader screen's keys are its own";
}

TEST(wait_button_down, DropsPanelKeysTypedMeanwhile) {
  InputRig rig;
  rig.t.machine.panel_keys().push(platform::PanelKey::kNextPage);
  rig.t.machine.mouse_driver().host_set_buttons(1);
  rig.input.wait_button_down();
  EXPECT_TRUE(rig.t.machine.panel_keys().empty());
}

}  // namespace
