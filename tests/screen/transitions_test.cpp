#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/screen_rig.h"

namespace {

using vxtest::ScreenRig;

class PatternPage : public screen::PageComposer {
 public:
  explicit PatternPage(screen::Screen& screen) : screen_(screen) {}
  void lay_out_page() override {
    auto& bytes = screen_.text_layer().bytes;
    for (size_t i = 0; i < bytes.size(); ++i) {
      bytes[i] = static_cast<uint8_t>(i % 80 + 1);  // never 0
    }
  }
  uint16_t page_index() const override { return 1; }
  bool has_next_page() const override { return true; }

 private:
  screen::Screen& screen_;
};

// A visible reader screen with an empty text area and the map mask at plane 3, as the last
// panel drawing leaves it.
void visible_screen(ScreenRig& rig) {
  rig.put_menu_pic();
  rig.screen.build_reader_screen();
  rig.palette.fade_to_scheme();
  rig.machine.out(0x3C4, 2);
  rig.machine.out(0x3C5, 8);
}

// Screen bytes of layer row `row` that already show the new page (non-zero).
int shown_in_row(ScreenRig& rig, int row) {
  int n = 0;
  for (int c = 0; c < 80; ++c) {
    n += rig.plane(0, static_cast<uint16_t>(0x0F00 + 80 * row + c)) != 0;
  }
  return n;
}

void expect_whole_page_in_fifteen(ScreenRig& rig) {
  const auto& layer = rig.screen.text_layer().bytes;
  for (uint16_t i = 0; i < layer.size(); ++i) {
    ASSERT_EQ(rig.planes_agree(static_cast<uint16_t>(0x0F00 + i)), layer[i]) << i;
  }
}

TEST(Transitions, ColumnWipeGoesFromColumn79To0WithADelayAfterEach) {
  for (uint8_t speed : {10, 220}) {
    SCOPED_TRACE(static_cast<int>(speed));
    ScreenRig rig;
    visible_screen(rig);
    rig.music_playing = true;
    rig.speed_value = speed;
    std::vector<int> first_column;
    std::vector<uint64_t> delays;
    rig.host.on_sleep = [&](uint64_t us) {
      first_column.push_back(80 - shown_in_row(rig, 0));
      EXPECT_EQ(shown_in_row(rig, 0), shown_in_row(rig, 351));
      delays.push_back(us);
    };
    PatternPage page(rig.screen);
    rig.screen.show_page(page);
    ASSERT_EQ(first_column.size(), 80u);
    for (int k = 0; k < 80; ++k) {
      EXPECT_EQ(first_column[static_cast<size_t>(k)], 79 - k);
      EXPECT_EQ(delays[static_cast<size_t>(k)], speed * 20u);
    }
    expect_whole_page_in_fifteen(rig);
  }
}

TEST(Transitions, SlideInShowsTwentyWidthsOnePerFrame) {
  ScreenRig rig;
  visible_screen(rig);
  rig.speed_value = 100;
  std::vector<int> widths;
  uint64_t last_frame = 0;
  rig.host.on_sleep = [&](uint64_t) {
    widths.push_back(shown_in_row(rig, 0));
    // The leftmost layer byte stands at the right end of the growing strip.
    EXPECT_EQ(rig.plane(0, static_cast<uint16_t>(0x0F00 + 80 * 200 + 80 - widths.back())), 1);
    const uint64_t frame = rig.host.now_us() / rig.machine.frame_period_us();
    EXPECT_GT(frame, last_frame);
    last_frame = frame;
  };
  PatternPage page(rig.screen);
  rig.screen.show_page(page);
  std::vector<int> expected;
  for (int w = 1; w < 77; w += 4) {
    expected.push_back(w);
  }
  expected.push_back(80);
  EXPECT_EQ(expected.size(), 20u);
  EXPECT_EQ(widths, expected);
  expect_whole_page_in_fifteen(rig);
}

TEST(Transitions, TheMusicStateChoosesTheTransition) {
  const struct {
    const char* name;
    bool music_playing;
    uint8_t speed_value;
    size_t sleeps;
  } cases[] = {
      {"music playing: wipe", true, 50, 80},
      {"music off: slide-in", false, 50, 20},
      {"speed value 0: wipe without delay", true, 0, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    visible_screen(rig);
    rig.music_playing = c.music_playing;
    rig.speed_value = c.speed_value;
    std::vector<uint64_t> sleeps;
    rig.host.on_sleep = [&](uint64_t us) { sleeps.push_back(us); };
    PatternPage page(rig.screen);
    rig.screen.show_page(page);
    EXPECT_EQ(sleeps.size(), c.sleeps);
    expect_whole_page_in_fifteen(rig);
  }
}

// A host that shows each step (the desktop window) is handed every step of a transition,
// each due when the wait after it ends: the first at once, the last when the transition's
// nominal length has passed since it began, so that it can show the last on time. A fade's
// colours are shown at once, in the frame they were loaded for.
TEST(Transitions, AHostThatShowsEachStepGetsEveryStepDueAtTheEndOfItsWait) {
  ScreenRig rig;
  visible_screen(rig);
  rig.host.each_step = true;
  PatternPage page(rig.screen);
  const uint64_t period = rig.machine.frame_period_us();

  rig.music_playing = true;
  rig.speed_value = 180;
  rig.machine.mouse_status();  // back in the input loop, the screen shown
  rig.host.presented.clear();
  rig.host.advance_us(1234);  // anywhere in a frame
  uint64_t start = rig.host.now_us();
  rig.screen.show_page(page);
  ASSERT_EQ(rig.host.presented.size(), 80u);
  EXPECT_EQ(rig.host.presented[0].due_us, 0u) << "the first step at once";
  for (size_t k = 1; k < 80; ++k) {
    EXPECT_EQ(rig.host.presented[k].due_us, start + (k + 1) * 3600) << k;
  }
  EXPECT_EQ(rig.host.now_us(), start + 80 * 3600);

  rig.music_playing = false;
  rig.machine.mouse_status();
  rig.host.presented.clear();
  rig.host.advance_us(5678);
  start = rig.host.now_us();
  rig.screen.show_page(page);
  ASSERT_EQ(rig.host.presented.size(), 20u);
  EXPECT_EQ(rig.host.presented[0].due_us, 0u);
  for (size_t k = 1; k < 20; ++k) {
    EXPECT_EQ(rig.host.presented[k].due_us, start + (k + 1) * period) << k;
  }
  EXPECT_EQ(rig.host.now_us(), start + 20 * period) << "twenty frames from the first step";

  // Colours are seen in the frame whose retrace they were loaded at: each load at once.
  rig.machine.mouse_status();
  rig.host.presented.clear();
  rig.host.advance_us(999);
  start = rig.host.now_us();
  rig.palette.fade_to_black();  // 64 loads, the last shown at the next pointer read
  ASSERT_EQ(rig.host.presented.size(), 63u);
  for (size_t k = 0; k < 63; ++k) {
    EXPECT_EQ(rig.host.presented[k].at_us, start + k * period) << k;
    EXPECT_EQ(rig.host.presented[k].due_us, 0u) << k;
  }
  EXPECT_EQ(rig.host.now_us(), start + 63 * period);
  rig.machine.mouse_status();
  ASSERT_EQ(rig.host.presented.size(), 64u);
  EXPECT_EQ(rig.host.presented[63].at_us, start + 63 * period);
}

TEST(Transitions, AfterTheReaderIdledTheWipeAndTheFadeKeepTheirPace) {
  // The idle reader waits for the user inside its pointer reads. That wait is no time the
  // machine owes its next transition: a wipe or fade after it takes its nominal steps, one
  // per delay or frame, instead of catching up at once with the time spent idle.
  ScreenRig rig;
  visible_screen(rig);
  rig.music_playing = true;
  rig.speed_value = 180;
  PatternPage page(rig.screen);
  const auto idle_two_seconds = [&rig] {
    // The real host sleeps inside an idle pointer read, until the next frame.
    rig.host.set_poll_hook([&rig](platform::InputSink&) { rig.host.advance_us(16000); });
    for (int poll = 0; poll < 125; ++poll) {
      rig.machine.mouse_status();
    }
    rig.host.set_poll_hook(nullptr);
  };
  rig.screen.show_page(page);
  idle_two_seconds();

  std::vector<uint64_t> sleeps;
  rig.host.on_sleep = [&](uint64_t us) { sleeps.push_back(us); };
  uint64_t start = rig.host.now_us();
  rig.screen.show_page(page);
  EXPECT_EQ(rig.host.now_us() - start, 80u * 180 * 20);
  ASSERT_EQ(sleeps.size(), 80u);
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), uint64_t{180 * 20}), 80);

  idle_two_seconds();
  const uint64_t period = rig.machine.frame_period_us();
  const uint32_t loads = rig.machine.vga().dac().loads();
  start = rig.host.now_us();
  rig.palette.fade_to_black();  // from scheme 0, whose largest component is 63
  EXPECT_EQ(rig.machine.vga().dac().loads() - loads, 64u);
  EXPECT_EQ(rig.host.now_us() / period - start / period, 63u) << "one load per frame";
}

}  // namespace
