// The window's painter: frames scaled into the window's pixels, and only what changed
// painted again.

#include "hosts/sdl/window_painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

using hosts::ImageRect;
using hosts::PaintTarget;
using hosts::ScaleMode;
using hosts::WindowPainter;

struct Canvas {
  Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0xDEADBEu) {}
  PaintTarget target() { return {pixels.data(), width, height, width}; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int width;
  int height;
  std::vector<uint32_t> pixels;
};

std::vector<uint32_t> pattern(int w, int h, uint32_t seed) {
  std::vector<uint32_t> f(static_cast<size_t>(w) * h);
  std::mt19937 rng(seed);
  for (auto& p : f) {
    p = rng() & 0xFFFFFFu;
  }
  return f;
}

TEST(WindowPainter, WholeMultiplesRepeatEachPixel) {
  const struct {
    const char* name;
    ScaleMode mode;
    int frame_w, frame_h, out_w, out_h;
    int x_repeat, y_numerator, y_denominator;  // output row y shows frame row y * n / d
  } cases[] = {
      {"640x480 at 2, integer", ScaleMode::kInteger, 640, 480, 1280, 960, 2, 1, 2},
      {"640x480 at 3, sharp", ScaleMode::kSharp, 640, 480, 1920, 1440, 3, 1, 3},
      {"320x200 stretched to 640x480", ScaleMode::kNearest, 320, 200, 640, 480, 2, 200, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto frame = pattern(c.frame_w, c.frame_h, 1);
    Canvas canvas(c.out_w, c.out_h);
    WindowPainter painter;
    const auto painted =
        painter.paint(frame.data(), c.frame_w, c.frame_h, c.mode, canvas.target(), false);
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->w, c.out_w);
    for (int y = 0; y < c.out_h; ++y) {
      // The frame pixel under the output pixel's centre.
      const int fy = (2 * y + 1) * c.y_numerator / (2 * c.y_denominator);
      for (int x = 0; x < c.out_w; ++x) {
        ASSERT_EQ(canvas.at(x, y), frame[static_cast<size_t>(fy) * c.frame_w + x / c.x_repeat])
            << x << "," << y;
      }
    }
  }
}

TEST(WindowPainter, SharpBetweenMultiplesBlendsOnlyAtEdgesAndBlacksTheBars) {
  // 1000 x 700: the picture is 933 x 700 at x 33, past one whole multiple and short of two.
  const int w = 640;
  const int h = 480;
  std::vector<uint32_t> frame(static_cast<size_t>(w) * h, 0x102030u);
  for (int y = 0; y < h; ++y) {
    frame[static_cast<size_t>(y) * w + 300] = 0xFFFFFFu;  // a line one pixel wide
  }
  Canvas canvas(1000, 700);
  WindowPainter painter;
  ASSERT_TRUE(painter.paint(frame.data(), w, h, ScaleMode::kSharp, canvas.target(), false));
  EXPECT_EQ(canvas.at(0, 350), 0u);
  EXPECT_EQ(canvas.at(999, 350), 0u);
  // The line is 1.46 output pixels wide: it shows in two or three neighbouring pixels,
  // blended at its edges, and nowhere else.
  int first = -1;
  int last = -1;
  for (int x = 33; x < 33 + 933; ++x) {
    if (canvas.at(x, 350) != 0x102030u) {
      first = first < 0 ? x : first;
      last = x;
    }
  }
  ASSERT_GE(first, 0);
  EXPECT_LE(last - first + 1, 3);
  EXPECT_GE(last - first + 1, 2);
  for (int y = 0; y < 700; ++y) {
    ASSERT_EQ(canvas.at(first, y), canvas.at(first, 350)) << "the same in every row";
  }
}

TEST(WindowPainter, PaintingWhatChangedEqualsPaintingEverything) {
  // A run of frames (bands, single pixels, whole-frame colour changes, nothing at all)
  // painted by what changed must leave exactly the pixels a whole painting leaves.
  const struct {
    const char* name;
    ScaleMode mode;
    int frame_w, frame_h, out_w, out_h;
  } cases[] = {
      {"sharp between multiples", ScaleMode::kSharp, 640, 480, 1000, 700},
      {"nearest, 320x200", ScaleMode::kNearest, 320, 200, 1280, 720},
      {"integer, 640x350", ScaleMode::kInteger, 640, 350, 1300, 1000},
      {"sharp at 2", ScaleMode::kSharp, 640, 480, 1280, 960},
      {"sharp at 1", ScaleMode::kSharp, 640, 480, 640, 480},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto frame = pattern(c.frame_w, c.frame_h, 2);
    Canvas step(c.out_w, c.out_h);
    WindowPainter stepping;
    stepping.paint(frame.data(), c.frame_w, c.frame_h, c.mode, step.target(), false);
    // The same, told where each frame changed (it compares only there).
    Canvas told(c.out_w, c.out_h);
    WindowPainter telling;
    telling.paint(frame.data(), c.frame_w, c.frame_h, c.mode, told.target(), false);
    std::mt19937 rng(3);
    for (int change = 0; change < 30; ++change) {
      const int kind = change % 4;
      ImageRect changed{0, 0, c.frame_w, c.frame_h};
      if (kind == 0) {  // a band of columns, as a wipe step writes it
        const int x0 = static_cast<int>(rng() % static_cast<uint32_t>(c.frame_w - 8));
        for (int y = 0; y < c.frame_h; ++y) {
          for (int x = x0; x < x0 + 8; ++x) {
            frame[static_cast<size_t>(y) * c.frame_w + x] = rng() & 0xFFFFFFu;
          }
        }
        changed = {x0, 0, 8, c.frame_h};
      } else if (kind == 1) {  // one pixel
        const size_t at = rng() % frame.size();
        frame[at] ^= 0x808080u;
        changed = {static_cast<int>(at % static_cast<size_t>(c.frame_w)),
                   static_cast<int>(at / static_cast<size_t>(c.frame_w)), 1, 1};
      } else if (kind == 2) {  // every colour, as a fade step
        for (auto& p : frame) {
          p = (p + 0x010101u) & 0xFFFFFFu;
        }
      } else {  // nothing changed
        changed = {};
      }
      const auto painted =
          stepping.paint(frame.data(), c.frame_w, c.frame_h, c.mode, step.target(), false);
      const auto painted_told =
          telling.paint(frame.data(), c.frame_w, c.frame_h, c.mode, told.target(), false, changed);
      EXPECT_EQ(painted_told.has_value(), painted.has_value()) << change;
      ASSERT_EQ(told.pixels, step.pixels) << change;
      EXPECT_EQ(painted.has_value(), kind != 3) << change;
      if (painted && kind == 0) {
        EXPECT_LE(painted->w, 8 * c.out_w / c.frame_w + 3) << "a band, not the whole width";
      }
      Canvas whole(c.out_w, c.out_h);
      WindowPainter fresh;
      fresh.paint(frame.data(), c.frame_w, c.frame_h, c.mode, whole.target(), false);
      ASSERT_EQ(step.pixels, whole.pixels) << change;
    }
  }
}

TEST(WindowPainter, ANewSizeOrWholeRepaintPaintsEverything) {
  const auto frame = pattern(640, 480, 4);
  WindowPainter painter;
  Canvas small(640, 480);
  ASSERT_TRUE(painter.paint(frame.data(), 640, 480, ScaleMode::kSharp, small.target(), false));
  EXPECT_FALSE(painter.paint(frame.data(), 640, 480, ScaleMode::kSharp, small.target(), false));
  const auto again = painter.paint(frame.data(), 640, 480, ScaleMode::kSharp, small.target(), true);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->w * again->h, 640 * 480);
  Canvas large(800, 600);
  const auto resized =
      painter.paint(frame.data(), 640, 480, ScaleMode::kSharp, large.target(), false);
  ASSERT_TRUE(resized);
  EXPECT_EQ(resized->w * resized->h, 800 * 600);
}

}  // namespace
