// The mouse driver's visibility counter, position clamping and ranges; the BIOS key ring.

#include <gtest/gtest.h>

#include <vector>

#include "support/test_machine.h"

namespace {

TEST(Mouse, ResetHidesAndShowHideNest) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  EXPECT_EQ(m.mouse_reset(), 0xFFFF);
  EXPECT_FALSE(m.mouse_driver().pointer_visible());
  struct Step {
    char call;  // 's' show, 'h' hide
    bool visible;
  };
  const Step steps[] = {
      {'s', true},  {'s', true},  // a show without a pending hide changes nothing
      {'h', false}, {'h', false}, {'s', false},
      {'s', true},  {'s', true},  {'h', false},  // so one hide hides again
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    steps[i].call == 's' ? m.show_pointer() : m.hide_pointer();
    EXPECT_EQ(m.mouse_driver().pointer_visible(), steps[i].visible);
  }
  m.show_pointer();
  m.mouse_reset();
  EXPECT_FALSE(m.mouse_driver().pointer_visible());
}

TEST(Mouse, NoDriverAnswersZero) {
  platform::MachineConfig config;
  config.mouse_installed = false;
  vxtest::TestMachine tm(config);
  EXPECT_EQ(tm.machine.mouse_reset(), 0);
}

TEST(Mouse, PositionIsClampedIntoTheRanges) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.mouse_reset();
  m.set_mouse_horizontal_range(8, 631);
  m.set_mouse_vertical_range(400, 10);  // min > max: swapped
  EXPECT_EQ(m.mouse_driver().min_y(), 10);
  EXPECT_EQ(m.mouse_driver().max_y(), 400);
  struct Case {
    int16_t x, y, want_x, want_y;
  };
  const Case cases[] = {
      {320, 240, 320, 240}, {0, 0, 8, 10},        {-5, -300, 8, 10},
      {639, 479, 631, 400}, {631, 400, 631, 400}, {32767, -32768, 631, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    m.set_mouse_position(c.x, c.y);
    const auto s = m.mouse_driver().status();
    EXPECT_EQ(s.x, c.want_x);
    EXPECT_EQ(s.y, c.want_y);
  }
  // Narrowing a range moves a pointer that now lies outside it.
  m.set_mouse_position(600, 300);
  m.set_mouse_horizontal_range(100, 50);
  EXPECT_EQ(m.mouse_driver().status().x, 100);
}

uint16_t head(platform::Machine& m) {
  return m.memory().read16(0x40, 0x1A);
}
uint16_t tail(platform::Machine& m) {
  return m.memory().read16(0x40, 0x1C);
}

TEST(BiosKeyboard, RingWrapsAndDropsWhenFull) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  platform::BiosKeyboard& kb = m.keyboard();
  EXPECT_EQ(head(m), 0x1E);
  EXPECT_EQ(head(m), tail(m));
  // Ten keys in and out move head and tail to the ring's middle.
  for (uint8_t i = 0; i < 10; ++i) {
    kb.host_key(0x10 + i, 'a' + i);
  }
  for (uint8_t i = 0; i < 10; ++i) {
    EXPECT_EQ(kb.wait_key(), ((0x10 + i) << 8) | ('a' + i));
  }
  EXPECT_EQ(head(m), 0x1E + 20);
  // Sixteen keys: fifteen fit, wrapping round the ring's end; the last is dropped.
  for (uint8_t i = 0; i < 16; ++i) {
    kb.host_key(0x30 + i, '0' + i);
  }
  EXPECT_EQ(tail(m), head(m) - 2);
  EXPECT_EQ(m.memory().read16(0x40, 0x1E), (0x30 + 6) << 8 | ('0' + 6));  // wrapped
  for (uint8_t i = 0; i < 15; ++i) {
    EXPECT_EQ(kb.wait_key(), ((0x30 + i) << 8) | ('0' + i)) << int(i);
  }
  EXPECT_EQ(head(m), tail(m));
  EXPECT_EQ(kb.wait_key(), std::nullopt);  // empty, and the terminal has no keys
  // Writing the head discards what waits.
  kb.host_key(0x48, 0);
  m.memory().write16(0x40, 0x1A, tail(m));
  EXPECT_EQ(kb.wait_key(), std::nullopt);
}

TEST(BiosKeyboard, ShiftFlags) {
  vxtest::TestMachine tm;
  platform::Machine& m = tm.machine;
  m.keyboard().host_set_shift(true, false);
  EXPECT_EQ(m.memory().read8(0x40, 0x17) & 0x03, 0x02);
  m.keyboard().host_set_shift(false, true);
  EXPECT_EQ(m.memory().read8(0x40, 0x17) & 0x03, 0x01);
}

}  // namespace
