// The press latch both hosts hold a release back with: a press is read twice before its
// release is handed on.

#include "hosts/press_latch.h"

#include <gtest/gtest.h>

#include <string_view>

namespace hosts {
namespace {

// Steps: 'r' a read of the pointer; 'b'/'B' the buttons go 0 -> 1 / 1 -> 0; 'm' a second
// button goes down while the first is held (1 -> 3); 's'/'S' left Shift down / up; 'o'
// right Shift down while left is held. `held` after each step: '1' a release waits.
struct LatchCase {
  const char* what;
  std::string_view steps;
  std::string_view held;
};

TEST(PressLatch, AReleaseWaitsUntilThePressWasReadTwice) {
  const LatchCase cases[] = {
      {"nothing pressed yet", "r", "0"},
      {"a click between two polls", "brrr", "1100"},
      {"a second button is a press", "brrmrr", "110110"},
      {"a release is no press", "brrBr", "11000"},
      {"left Shift", "srr", "110"},
      {"right Shift while left is held", "srrorr", "110110"},
      {"Shift up is no press", "srrSr", "11000"},
  };
  for (const LatchCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.steps.size(), c.held.size());
    PressLatch latch;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      switch (c.steps[i]) {
        case 'r':
          latch.read();
          break;
        case 'b':
          latch.buttons_change(0, 1);
          break;
        case 'B':
          latch.buttons_change(1, 0);
          break;
        case 'm':
          latch.buttons_change(1, 3);
          break;
        case 's':
          latch.shift_change(false, false, true, false);
          break;
        case 'S':
          latch.shift_change(true, false, false, false);
          break;
        case 'o':
          latch.shift_change(true, false, true, true);
          break;
      }
      EXPECT_EQ(latch.holds_release(), c.held[i] == '1') << "after step " << i;
    }
  }
}

}  // namespace
}  // namespace hosts
