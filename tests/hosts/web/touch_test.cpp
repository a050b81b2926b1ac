// Touch on the browser's screen: what a finger's way from touchstart to touchend means, and
// which setup answer a tap on the text screen gives.

#include "hosts/web/touch.h"

#include <gtest/gtest.h>

#include <string>

#include "config/setup_texts.h"
#include "hosts/text/text_screen.h"

namespace {

using hosts::TouchGesture;
using Kind = TouchGesture::Kind;

TEST(TouchGesture, TapsSwipesAndEverythingElse) {
  struct Case {
    const char* name;
    double dx, dy, ms;
    Kind expected;
  };
  const Case cases[] = {
      {"a tap", 3, -2, 120, Kind::kTap},
      {"a slow tap", 0, 0, 450, Kind::kTap},
      {"a long press", 0, 0, 800, Kind::kNone},
      {"a swipe to the left", -120, 15, 250, Kind::kSwipeLeft},
      {"a swipe to the right", 90, -30, 400, Kind::kSwipeRight},
      {"too short to be a swipe", -40, 0, 200, Kind::kNone},
      {"a drag downwards", 60, 200, 300, Kind::kNone},
      {"a slow drag across", -200, 0, 1500, Kind::kNone},
      {"a nudge", 20, 0, 100, Kind::kNone},
  };
  for (const Case& c : cases) {
    TouchGesture touch;
    touch.start(7, 100, 200, 1000, 1);
    const TouchGesture::Result r = touch.end(7, 100 + c.dx, 200 + c.dy, 1000 + c.ms, false);
    EXPECT_EQ(r.kind, c.expected) << c.name;
    if (c.expected == Kind::kTap) {
      EXPECT_EQ(r.x, 100) << c.name;  // where the finger came down
      EXPECT_EQ(r.y, 200) << c.name;
    }
  }
}

TEST(TouchGesture, ASecondFingerOrACancelMeansNothing) {
  TouchGesture touch;
  touch.start(1, 10, 10, 0, 1);
  touch.start(2, 50, 10, 20, 2);  // a pinch begins
  EXPECT_EQ(touch.end(1, 10, 10, 100, false).kind, Kind::kNone);
  EXPECT_EQ(touch.end(2, 50, 10, 110, false).kind, Kind::kNone);
  // The next touch counts again.
  touch.start(3, 10, 10, 200, 1);
  EXPECT_EQ(touch.end(3, 10, 10, 250, false).kind, Kind::kTap);
  // The browser took this one over.
  touch.start(4, 10, 10, 300, 1);
  EXPECT_EQ(touch.end(4, 10, 10, 350, true).kind, Kind::kNone);
  // A finger that never came down here.
  EXPECT_EQ(touch.end(5, 10, 10, 400, false).kind, Kind::kNone);
}

// The setup's screens as the reader prints them: only the current question's lines answer.
TEST(answer_on_row, OnlyTheListAboveThePromptAnswers) {
  hosts::TextScreen screen;
  const auto print = [&](std::string_view dollar_ended) {
    screen.write(dollar_ended.substr(0, dollar_ended.find('$')));
  };
  const auto row_of = [&](const std::string& start) {
    for (int row = 0; row < hosts::TextScreen::kRows; ++row) {
      std::string line;
      for (int column = 0; column < static_cast<int>(start.size()); ++column) {
        line += static_cast<char>(screen.cell(row, column).character);
      }
      if (line == start) {
        return row;
      }
    }
    return -1;
  };
  print(config::kSetupText1);
  EXPECT_EQ(hosts::answer_on_row(screen, row_of("0. Nincs")), '0');
  EXPECT_EQ(hosts::answer_on_row(screen, row_of("3. Sound")), '3');
  EXPECT_EQ(hosts::answer_on_row(screen, row_of("   Zene")), std::nullopt);
  EXPECT_EQ(hosts::answer_on_row(screen, row_of("Vellaxo config")), std::nullopt);
  EXPECT_EQ(hosts::answer_on_row(screen, screen.cursor().row), std::nullopt);  // the prompt
  EXPECT_EQ(hosts::answer_on_row(screen, 24), std::nullopt);
  EXPECT_EQ(hosts::answer_on_row(screen, -1), std::nullopt);
  screen.write("3");
  print(config::kSetupText2);
  // The screen has scrolled; the devices' list, still in sight, is no answer to the speed
  // question.
  ASSERT_GE(row_of("3. Sound"), 0);
  EXPECT_EQ(hosts::answer_on_row(screen, row_of("3. Sound")), std::nullopt);
  EXPECT_EQ(hosts::answer_on_row(screen, row_of("0. 8088")), '0');
  EXPECT_EQ(hosts::answer_on_row(screen, row_of("8. 486")), '8');
  EXPECT_EQ(hosts::answer_on_row(screen, row_of("   Sebess")), std::nullopt);
}

}  // namespace
