// Where the screen stands in the window, window <-> mouse coordinates, the pointer.

#include "hosts/window_mapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace hosts {
namespace {

struct FitCase {
  int out_w, out_h;
  ImageRect want;
};

TEST(fit_image_4_3, KeepsFourToThreeAndCentres) {
  const FitCase cases[] = {
      {640, 480, {0, 0, 640, 480}},
      {1280, 960, {0, 0, 1280, 960}},
      {1000, 480, {180, 0, 640, 480}},
      {640, 800, {0, 160, 640, 480}},
      {1920, 1080, {240, 0, 1440, 1080}},
      {1601, 960, {160, 0, 1280, 960}},
      {0, 480, {0, 0, 0, 0}},
  };
  for (const FitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.out_w << "x" << c.out_h);
    const ImageRect r = fit_image_4_3(c.out_w, c.out_h);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
  }
}

TEST(place_image, ScaleModes) {
  struct Case {
    ScaleMode mode;
    int out_w, out_h;
    ImageRect want;
    int prescale;
  };
  const Case cases[] = {
      // A whole multiple that fills the window well is shown as it is.
      {ScaleMode::kSharp, 1280, 960, {0, 0, 1280, 960}, 0},
      {ScaleMode::kSharp, 1300, 1000, {10, 20, 1280, 960}, 0},
      // 1080p: 2x covers 89 % only, so 1440 x 1080 through a 3x pre-scale.
      {ScaleMode::kSharp, 1920, 1080, {240, 0, 1440, 1080}, 3},
      {ScaleMode::kSharp, 600, 450, {0, 0, 600, 450}, 1},
      {ScaleMode::kInteger, 1920, 1080, {320, 60, 1280, 960}, 0},
      {ScaleMode::kInteger, 3840, 2160, {640, 120, 2560, 1920}, 0},
      {ScaleMode::kInteger, 600, 450, {0, 0, 600, 450}, 0},  // not even 1x fits
      {ScaleMode::kNearest, 1920, 1080, {240, 0, 1440, 1080}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << scale_mode_name(c.mode) << " " << c.out_w << "x" << c.out_h);
    const Placement p = place_image(c.mode, c.out_w, c.out_h);
    EXPECT_EQ(p.image.x, c.want.x);
    EXPECT_EQ(p.image.y, c.want.y);
    EXPECT_EQ(p.image.w, c.want.w);
    EXPECT_EQ(p.image.h, c.want.h);
    EXPECT_EQ(p.prescale, c.prescale);
  }
}

TEST(default_window_scale, LargestWholeMultipleThatFits) {
  EXPECT_EQ(default_window_scale(1920, 1016), 2);
  EXPECT_EQ(default_window_scale(1279, 1016), 1);
  EXPECT_EQ(default_window_scale(3840, 2096), 4);
  EXPECT_EQ(default_window_scale(500, 300), 1);  // a small display still gets 640x480
}

// A window kept from the settings (or from another display) is brought onto a display: no
// larger than it, wholly on it; one on no display goes to the first, placed by the system.
TEST(fit_window_to_displays, KeepsTheWindowOnADisplay) {
  const std::vector<ImageRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
  struct Case {
    const char* what;
    WindowPlace wanted;
    WindowPlace want;
  };
  const Case cases[] = {
      {"fits as it is", {{100, 60, 1280, 960}, true}, {{100, 60, 1280, 960}, true}},
      {"on the second display", {{2000, 10, 800, 600}, true}, {{2000, 10, 800, 600}, true}},
      {"too large", {{0, 0, 100000, 100000}, true}, {{0, 0, 1920, 1080}, true}},
      {"too large, unplaced", {{0, 0, 16384, 16384}, false}, {{0, 0, 1920, 1080}, false}},
      {"off every display", {{70000, -70000, 640, 480}, true}, {{0, 0, 640, 480}, false}},
      {"partly off the bottom", {{100, 900, 640, 480}, true}, {{100, 600, 640, 480}, true}},
      {"over both, mostly the second",
       {{1800, 100, 1000, 480}, true},
       {{1920, 100, 1000, 480}, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const WindowPlace got = fit_window_to_displays(c.wanted, two);
    EXPECT_EQ(got.placed, c.want.placed);
    EXPECT_EQ(got.rect.w, c.want.rect.w);
    EXPECT_EQ(got.rect.h, c.want.rect.h);
    if (c.want.placed) {
      EXPECT_EQ(got.rect.x, c.want.rect.x);
      EXPECT_EQ(got.rect.y, c.want.rect.y);
    }
  }
}

struct MouseCase {
  const char* what;
  ImageRect image;
  int mode_height;
  int wx, wy;
  Point want;
};

TEST(window_to_mouse, MapsTheDisplayedImage) {
  const ImageRect one{0, 0, 640, 480};
  const ImageRect boxed{160, 0, 1280, 960};  // 1600x960 window, bars at the sides
  const ImageRect tall{0, 100, 640, 480};    // 640x680 window, bars above and below
  const MouseCase cases[] = {
      {"12h 1x top left", one, 480, 0, 0, {0, 0}},
      {"12h 1x bottom right", one, 480, 639, 479, {639, 479}},
      {"12h 2x image's left edge", boxed, 480, 160, 0, {0, 0}},
      {"12h 2x second mouse column", boxed, 480, 162, 2, {1, 1}},
      {"12h 2x in the left bar", boxed, 480, 159, 0, {-1, 0}},
      {"12h 2x in the right bar", boxed, 480, 1500, 959, {670, 479}},
      {"12h 2x bottom right", boxed, 480, 1439, 959, {639, 479}},
      {"12h in the top bar", tall, 480, 320, 99, {320, -1}},
      {"12h below the image", tall, 480, 320, 580, {320, 480}},
      {"13h 2x top", boxed, 200, 160, 0, {0, 0}},
      {"13h 2x middle", boxed, 200, 800, 480, {320, 100}},
      {"13h 2x last row", boxed, 200, 1439, 959, {639, 199}},
      {"13h 1x row 1 starts at 2.4", one, 200, 0, 3, {0, 1}},
      {"10h 1x last row", one, 350, 0, 479, {0, 349}},
  };
  for (const MouseCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Point p = window_to_mouse(c.image, c.mode_height, c.wx, c.wy);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
  }
}

// A warp to mouse_to_window must come back as the same mouse position, or the host
// pointer and the driver's would disagree after every arrow key.
TEST(mouse_to_window, RoundTripsEveryPosition) {
  const ImageRect images[] = {
      {0, 0, 640, 480}, {160, 0, 1280, 960}, {0, 37, 1000, 750}, {5, 5, 1920, 1440}};
  for (const ImageRect& image : images) {
    for (int mode_height : {480, 350, 200}) {
      SCOPED_TRACE(testing::Message()
                   << image.w << "x" << image.h << " mode height " << mode_height);
      int failures = 0;
      for (int y = 0; y < mode_height; ++y) {
        for (int x = -1; x < kMouseWidth; ++x) {
          const Point w = mouse_to_window(image, mode_height, x, y);
          const Point back = window_to_mouse(image, mode_height, w.x, w.y);
          if ((back.x != x || back.y != y) && failures++ < 3) {
            ADD_FAILURE() << "(" << x << "," << y << ") -> (" << back.x << "," << back.y << ")";
          }
        }
      }
      EXPECT_EQ(failures, 0);
    }
  }
}

TEST(mouse_to_frame, HalvesXInThe320WideModes) {
  EXPECT_EQ(mouse_to_frame(320, 200, 200, 639, 199).x, 319);
  EXPECT_EQ(mouse_to_frame(320, 200, 200, 639, 199).y, 199);
  EXPECT_EQ(mouse_to_frame(320, 200, 200, -1, 0).x, -1);
  EXPECT_EQ(mouse_to_frame(640, 480, 480, 80, 88).x, 80);
  EXPECT_EQ(mouse_to_frame(640, 480, 480, 80, 88).y, 88);
  EXPECT_EQ(mouse_to_frame(640, 350, 350, 10, 349).y, 349);
}

TEST(Pointer, ShapeIsAnOutlinedArrowWithItsTipTopLeft) {
  for (std::string_view row : kPointerShape) {
    EXPECT_EQ(row.size(), static_cast<size_t>(kPointerWidth));
  }
  EXPECT_EQ(kPointerShape[0][0], 'X');
  constexpr int kW = 16;
  constexpr int kH = 24;
  std::vector<uint32_t> image(kW * kH, 0x123456);
  draw_pointer(image.data(), kW, kH, kW, 2, 3);
  EXPECT_EQ(image[3 * kW + 2], 0x000000u);            // the tip: the hot spot
  EXPECT_EQ(image[(3 + 5) * kW + 2 + 2], 0xFFFFFFu);  // inside: white
  EXPECT_EQ(image[3 * kW + 2 + 5], 0x123456u);        // beside the tip: untouched
  EXPECT_EQ(image[0], 0x123456u);
}

TEST(Pointer, IsClippedAtEveryEdge) {
  constexpr int kW = 8;
  constexpr int kH = 6;
  constexpr int kStride = 10;  // rows wider than the image: the padding stays untouched
  const Point spots[] = {{-5, -5}, {6, 4}, {-20, 0}, {0, 100}, {7, -18}};
  for (const Point& p : spots) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    std::vector<uint32_t> image(kStride * kH, 0xABCDEF);
    draw_pointer(image.data(), kW, kH, kStride, p.x, p.y);
    for (int y = 0; y < kH; ++y) {
      EXPECT_EQ(image[y * kStride + 8], 0xABCDEFu);
      EXPECT_EQ(image[y * kStride + 9], 0xABCDEFu);
    }
  }
  std::vector<uint32_t> image(kStride * kH, 0xABCDEF);
  draw_pointer(image.data(), kW, kH, kStride, 6, 4);
  EXPECT_EQ(image[4 * kStride + 6], 0x000000u);
}

TEST(idle_wait_ms, StopsAtTheNextFrameBoundary) {
  const uint64_t period = 16666;  // 60 Hz
  EXPECT_EQ(idle_wait_ms(0, period, 5), 5);
  EXPECT_EQ(idle_wait_ms(15000, period, 5), 2);
  EXPECT_EQ(idle_wait_ms(16600, period, 5), 1);
  EXPECT_EQ(idle_wait_ms(16666, period, 5), 5);
  EXPECT_EQ(idle_wait_ms(0, 0, 5), 5);
}

TEST(wait_ms_until, RoundsUpAndStaysWithinOneAndTheLongest) {
  EXPECT_EQ(wait_ms_until(1000, 2000, 200), 1);
  EXPECT_EQ(wait_ms_until(1000, 2001, 200), 2);
  EXPECT_EQ(wait_ms_until(5000, 5000, 200), 1);  // due already: the shortest wait
  EXPECT_EQ(wait_ms_until(9000, 1000, 200), 1);
  EXPECT_EQ(wait_ms_until(0, UINT64_MAX, 200), 200);  // nothing owed: the longest
}

}  // namespace
}  // namespace hosts
