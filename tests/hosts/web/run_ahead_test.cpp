// The way to an address's page: when the host presses the intro's button, when the clock
// runs ahead instead of waiting, and when it goes at the wall clock's pace again.

#include "hosts/web/run_ahead.h"

#include <gtest/gtest.h>

#include <vector>

namespace hosts {
namespace {

// One thing the host meets, and what the run ahead answers.
struct Step {
  enum class Kind { kWait, kRead, kPageShown };
  Kind kind;
  uint64_t wall_us = 0;
  uint64_t until_us = 0;        // kWait: the machine waits until then, on its clock
  bool button_awaited = false;  // kRead: the program waits for the button
  // Expected: the time skipped (kWait; nothing: the host waits), the button pressed
  // (kRead), and after the step whether the clock runs ahead and where it stands.
  std::optional<uint64_t> skipped;
  bool pressed = false;
  bool running = false;
  uint64_t clock_us = 0;
};

Step wait(uint64_t wall, uint64_t until, std::optional<uint64_t> skipped, bool running,
          uint64_t clock) {
  return {Step::Kind::kWait, wall, until, false, skipped, false, running, clock};
}
Step read(uint64_t wall, bool awaited, bool pressed, bool running, uint64_t clock) {
  return {Step::Kind::kRead, wall, 0, awaited, std::nullopt, pressed, running, clock};
}
Step page(uint64_t wall, uint64_t clock) {
  return {Step::Kind::kPageShown, wall, 0, false, std::nullopt, false, false, clock};
}

struct Case {
  const char* name;
  bool asked;  // the address names a page
  std::vector<Step> steps;
};

TEST(RunAhead, SkipsTheWaitsUntilThePageIsShown) {
  const Case cases[] = {
      {"a page address: the intro's waits are skipped, the button pressed where it is awaited, "
       "the page's own waits kept",
       true,
       {
           read(1000, false, false, true, 1000),  // the pointer kept before the picture
           wait(2000, 16667, 14667, true, 16667),
           wait(2500, 33334, 16167, true, 33334),
           read(3000, true, true, true, 33834),  // the intro's wait: pressed at once
           wait(4000, 1000000, 965166, true, 1000000),
           page(5000, 1001000),
           wait(6000, 1020000, std::nullopt, false, 1002000),  // the page's fade: waited
           read(7000, false, false, false, 1003000),
       }},
      {"a page address: a read after the press ends the run, page or not",
       true,
       {
           read(0, true, true, true, 0),
           wait(100, 16667, 16567, true, 16667),
           read(200, false, false, false, 16767),
           wait(300, 33334, std::nullopt, false, 16867),
       }},
      {"a page address: a wait already due skips nothing",
       true,
       {
           wait(5000, 16667, 11667, true, 16667),
           wait(6000, 16000, 0, true, 17667),
       }},
      {"no page address (none, or an article after the intro): every wait is waited, the "
       "button never pressed",
       false,
       {
           wait(1000, 16667, std::nullopt, false, 1000),
           read(2000, true, false, false, 2000),
           read(3000, true, false, false, 3000),
           page(4000, 4000),
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunAhead run(c.asked);
    for (size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE("step " + std::to_string(i));
      const Step& s = c.steps[i];
      switch (s.kind) {
        case Step::Kind::kWait:
          EXPECT_EQ(run.skip_to(s.until_us, s.wall_us), s.skipped);
          break;
        case Step::Kind::kRead:
          EXPECT_EQ(run.press_at_read(s.button_awaited), s.pressed);
          break;
        case Step::Kind::kPageShown:
          run.page_shown();
          break;
      }
      EXPECT_EQ(run.running(), s.running);
      EXPECT_EQ(run.clock_us(s.wall_us), s.clock_us);
    }
  }
}

TEST(RunAhead, SkippedTimeHoldsItsSamplesWithoutDrift) {
  // A second of 60 Hz frames at 11,025 Hz: each frame's samples are whole, what is left of a
  // sample carried on, so that they add up to the second's.
  RunAhead run(true);
  size_t samples = 0;
  for (int frame = 0; frame < 60; ++frame) {
    const size_t n = run.samples_in(16667, 11025);
    EXPECT_TRUE(n == 183 || n == 184) << n;
    samples += n;
  }
  EXPECT_EQ(samples, uint64_t{60} * 16667 * 11025 / 1000000);
}

}  // namespace
}  // namespace hosts
