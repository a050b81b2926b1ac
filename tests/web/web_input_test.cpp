// The browser's input queue as the machine sees it at its pointer reads.

#include "platform/web/web_input.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using platform::WebInputEvent;
using Kind = WebInputEvent::Kind;

// One pointer read of the machine.
bool read(platform::WebInput& input, platform::Machine& machine) {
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
    platform::WebInput input;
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
  platform::WebInput input;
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
  platform::WebInput input;
  input.push(move(100, 100));
  input.push(buttons(1));
  input.push(move(200, 200));
  read(input, t.machine);
  EXPECT_EQ(t.machine.mouse_driver().status().x, 200);
  EXPECT_EQ(t.machine.mouse_driver().status().buttons, 1);
}

TEST(WebInput, BlurLetsGoOfEverythingAndQuitAsksTheReaderToEnd) {
  vxtest::TestMachine t;
  platform::WebInput input;
  input.push(buttons(3));
  read(input, t.machine);
  read(input, t.machine);
  read(input, t.machine);
  WebInputEvent release_all;
  release_all.kind = Kind::kReleaseAll;
  WebInputEvent quit;
  quit.kind = Kind::kQuit;
  input.push(release_all);
  input.push(quit);
  read(input, t.machine);
  EXPECT_EQ(t.machine.mouse_driver().status().buttons, 0);
  EXPECT_TRUE(t.machine.quit_requested());
}

TEST(WebInput, KeysGoToTheBiosRingAndTheQueueIsBounded) {
  vxtest::TestMachine t;
  platform::WebInput input;
  WebInputEvent key;
  key.kind = Kind::kKey;
  key.scan = 0x48;
  for (size_t i = 0; i < platform::WebInput::kMaxQueued + 10; ++i) {
    input.push(key);
    input.push(move(static_cast<int>(i), 0));
  }
  read(input, t.machine);
  EXPECT_FALSE(input.pending());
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
}

}  // namespace
