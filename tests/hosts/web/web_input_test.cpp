// The browser's input queue as the machine sees it at its pointer reads.

#include "hosts/web/web_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hosts/panel_keys.h"
#include "hosts/pc_keys.h"

#include "support/test_machine.h"

namespace {

using hosts::WebInputEvent;
using Kind = WebInputEvent::Kind;

// One pointer read of the machine.
bool read(hosts::WebInput& input, platform::Machine& machine) {
  input.start_read();
  return input.drain(machine.input());
}

WebInputEvent move(int x, int y) {
  WebInputEvent e;
  e.kind = Kind::kMove;
  e.x = x;
  e.y = y;
  return e;
}

WebInputEvent buttons(uint16_t b) {
  WebInputEvent e;
  e.kind = Kind::kButtons;
  e.buttons = b;
  return e;
}

WebInputEvent shift(bool left, bool right) {
  WebInputEvent e;
  e.kind = Kind::kShift;
  e.left_shift = left;
  e.right_shift = right;
  return e;
}

// The reader reads the pointer twice a poll; a click that came and went between two polls
// is seen pressed by both reads of the next poll, then released.
TEST(WebInput, QuickClickIsHeldForTwoReads) {
  struct Case {
    const char* name;
    WebInputEvent press;
    WebInputEvent release;
    bool (*held)(platform::Machine&);
  };
  const Case cases[] = {
      {"mouse button", buttons(1), buttons(0),
       [](platform::Machine& m) { return m.mouse_driver().status().buttons == 1; }},
      {"left shift", shift(true, false), shift(false, false),
       [](platform::Machine& m) { return (m.memory().read8(0x40, 0x17) & 0x02) != 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::TestMachine t;
    hosts::WebInput input;
    input.push(c.press);
    input.push(c.release);
    EXPECT_TRUE(read(input, t.machine));
    EXPECT_TRUE(c.held(t.machine));
    // A second drain within the same read (after a wait for events) keeps holding it.
    EXPECT_FALSE(input.drain(t.machine.input()));
    EXPECT_FALSE(read(input, t.machine));
    EXPECT_TRUE(c.held(t.machine));
    EXPECT_TRUE(read(input, t.machine));
    EXPECT_FALSE(c.held(t.machine));
    EXPECT_FALSE(input.pending());
  }
}

TEST(WebInput, MovesCollapseAndAreClampedByTheDriver) {
  vxtest::TestMachine t;
  hosts::WebInput input;
  input.push(move(10, 10));
  input.push(move(20, 30));
  input.push(move(-50, 900));
  read(input, t.machine);
  const auto s = t.machine.mouse_driver().status();
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 479);
}

// A move between a press and its release keeps its place: the press is at one position,
// the release at another (a drag).
TEST(WebInput, EventsKeepTheirOrder) {
  vxtest::TestMachine t;
  hosts::WebInput input;
  input.push(move(100, 100));
  input.push(buttons(1));
  input.push(move(200, 200));
  while (input.pending()) {
    read(input, t.machine);
  }
  EXPECT_EQ(t.machine.mouse_driver().status().x, 200);
  EXPECT_EQ(t.machine.mouse_driver().status().buttons, 1);
}

// A tap is a move to the tapped place and a click there: the reader reads the pointer at its
// new place in two reads before the press lands, so the press falls on what was tapped and
// not on what the pointer stood over before; the release then waits for the press as usual.
TEST(WebInput, ATapsPressWaitsUntilTheMoveWasSeen) {
  vxtest::TestMachine t;
  hosts::WebInput input;
  input.push(move(300, 200));
  input.push(buttons(1));
  input.push(buttons(0));
  const auto at = [&] {
    const auto s = t.machine.mouse_driver().status();
    return std::vector<int>{s.x, s.y, s.buttons};
  };
  read(input, t.machine);
  EXPECT_EQ(at(), (std::vector<int>{300, 200, 0}));
  read(input, t.machine);
  EXPECT_EQ(at(), (std::vector<int>{300, 200, 0}));
  read(input, t.machine);
  EXPECT_EQ(at(), (std::vector<int>{300, 200, 1}));
  read(input, t.machine);
  EXPECT_EQ(at(), (std::vector<int>{300, 200, 1}));
  read(input, t.machine);
  EXPECT_EQ(at(), (std::vector<int>{300, 200, 0}));
  EXPECT_FALSE(input.pending());
}

TEST(WebInput, BlurLetsGoOfEverything) {
  vxtest::TestMachine t;
  hosts::WebInput input;
  input.push(buttons(3));
  input.push(shift(true, false));
  read(input, t.machine);
  read(input, t.machine);
  read(input, t.machine);
  const auto shift_bits = [&t] { return t.machine.memory().read8(0x40, 0x17) & 0x03; };
  ASSERT_EQ(t.machine.mouse_driver().status().buttons, 3);
  ASSERT_EQ(shift_bits(), 0x02);
  WebInputEvent release_all;
  release_all.kind = Kind::kReleaseAll;
  input.push(release_all);
  read(input, t.machine);
  EXPECT_EQ(t.machine.mouse_driver().status().buttons, 0);
  EXPECT_EQ(shift_bits(), 0) << "a Shift held when the page lost the focus stays down";
  EXPECT_EQ(input.buttons(), 0);
}

WebInputEvent key(int usage, bool with_shift = false) {
  WebInputEvent e;
  e.kind = Kind::kKey;
  e.usage = usage;
  e.shift = with_shift;
  return e;
}

WebInputEvent wheel(int notches) {
  WebInputEvent e;
  e.kind = Kind::kWheel;
  e.notches = notches;
  return e;
}

// Keys and the wheel reach the reader as the desktop hands them on: the panel's keys as
// their buttons (and still as PC keys), in the order they came.
TEST(WebInput, PageKeysAndTheWheelAreThePanelsButtons) {
  using platform::PanelKey;
  vxtest::TestMachine t;
  hosts::WebInput input;
  constexpr int kPageDown = 78;
  constexpr int kPageUp = 75;
  constexpr int kBackspace = 42;
  for (const WebInputEvent& e :
       {key(kPageDown), wheel(1), key(hosts::usb::kSpace, true), wheel(-1), key(kPageUp),
        key(kBackspace), key(hosts::usb::kA), key(hosts::usb::kEscape)}) {
    input.push(e);
  }
  read(input, t.machine);
  std::vector<PanelKey> taken;
  while (const auto k = t.machine.panel_keys().take()) {
    taken.push_back(*k);
  }
  // The queue holds four: a long spin of the wheel turns a few pages, not dozens.
  EXPECT_EQ(taken, (std::vector<PanelKey>{PanelKey::kNextPage, PanelKey::kPreviousPage,
                                          PanelKey::kNextPage, PanelKey::kNextPage}));
  input.push(key(hosts::usb::kEscape));
  read(input, t.machine);
  EXPECT_EQ(t.machine.panel_keys().take(), PanelKey::kQuit);
  EXPECT_FALSE(t.machine.quit_requested()) << "Esc is the quit button, not a request to end";
  // A swipe is the page button it stands for.
  WebInputEvent swipe;
  swipe.kind = Kind::kPanel;
  swipe.panel = PanelKey::kPreviousPage;
  input.push(swipe);
  read(input, t.machine);
  EXPECT_EQ(t.machine.panel_keys().take(), PanelKey::kPreviousPage);
}

TEST(WheelNotches, ANotchIsAMouseWheelsStepOrATouchpadsSwipe) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, int>> deltas;  // deltaY, deltaMode
    std::vector<int> notches;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"mouse wheel down, up", {{100, 0}, {-100, 0}}, {-1, 1}},
      {"lines and pages", {{3, 1}, {-1, 2}}, {-1, 1}},
      {"touchpad: small deltas add up",
       {{10, 0}, {10, 0}, {10, 0}, {10, 0}, {10, 0}},
       {0, 0, 0, 0, -1}},
      {"a turn the other way starts again", {{40, 0}, {-10, 0}, {40, 0}, {40, 0}}, {0, 0, 0, -1}},
      {"one notch at most per event", {{10000, 0}, {1, 0}}, {-1, 0}},
      {"no delta, or none that is a number", {{0, 0}, {nan, 0}, {1e308, 2}}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hosts::WheelNotches wheel;
    std::vector<int> got;
    for (const auto& [delta, mode] : c.deltas) {
      got.push_back(wheel.add(delta, mode));
    }
    EXPECT_EQ(got, c.notches);
  }
}

TEST(WebInput, TheQueueIsBoundedAndKeysGoToTheBiosRing) {
  using hosts::WebInput;
  vxtest::TestMachine t;
  WebInput input;
  // More keys than the queue holds, pushed while nobody reads: those past the bound are
  // dropped, each one kept reaches the machine once.
  for (size_t i = 0; i < WebInput::kMaxQueued + 10; ++i) {
    input.push(key(hosts::usb::kUp));
  }
  const uint64_t before = t.machine.input().generation();
  read(input, t.machine);
  EXPECT_FALSE(input.pending());
  EXPECT_EQ(t.machine.input().generation() - before, WebInput::kMaxQueued);
  // The ring holds 15 keys; the rest are dropped as a full BIOS buffer drops them.
  int keys = 0;
  while (t.machine.memory().read16(0x40, 0x1A) != t.machine.memory().read16(0x40, 0x1C)) {
    const uint16_t head = t.machine.memory().read16(0x40, 0x1A);
    EXPECT_EQ(t.machine.memory().read16(0x40, head) >> 8, 0x48);
    t.machine.memory().write16(0x40, 0x1A,
                               static_cast<uint16_t>(head + 2 == 0x3E ? 0x1E : head + 2));
    ++keys;
  }
  EXPECT_EQ(keys, 15);

  // A queue full up to a move: a flood of moves keeps it full and the newest position wins.
  WebInput moves;
  for (size_t i = 0; i + 1 < WebInput::kMaxQueued; ++i) {
    moves.push(key(hosts::usb::kA));
  }
  for (int i = 0; i < 1000; ++i) {
    moves.push(move(i % 600, i % 400));
  }
  const uint64_t moved_from = t.machine.input().generation();
  read(moves, t.machine);
  EXPECT_EQ(t.machine.input().generation() - moved_from, WebInput::kMaxQueued);
  EXPECT_EQ(t.machine.mouse_driver().status().x, 999 % 600);
  EXPECT_EQ(t.machine.mouse_driver().status().y, 999 % 400);
}

}  // namespace
