// Browser key names and the page's layout.

#include "hosts/web/dom_keys.h"

#include <gtest/gtest.h>

#include "hosts/pc_keys.h"

namespace {

TEST(DomKeys, CodesNameTheSameKeysAsUsbUsages) {
  struct Case {
    const char* code;
    int usage;
  };
  const Case cases[] = {
      {"KeyA", hosts::usb::kA},
      {"KeyZ", hosts::usb::kZ},
      {"Digit1", hosts::usb::k1},
      {"Digit9", hosts::usb::k9},
      {"Digit0", hosts::usb::k0},
      {"Numpad1", hosts::usb::kKeypad1},
      {"Numpad8", hosts::usb::kKeypad8},
      {"Numpad0", hosts::usb::kKeypad0},
      {"ArrowUp", hosts::usb::kUp},
      {"ArrowDown", hosts::usb::kDown},
      {"ArrowLeft", hosts::usb::kLeft},
      {"ArrowRight", hosts::usb::kRight},
      {"Enter", hosts::usb::kEnter},
      {"Escape", hosts::usb::kEscape},
      {"Space", hosts::usb::kSpace},
      {"F1", hosts::usb::kF1},
      {"IntlBackslash", 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hosts::usb_usage_for_dom_code(c.code), c.usage) << c.code;
  }
  for (const char* unknown : {"", "Key", "KeyAA", "Keya", "Digit", "NumpadX", "Fn", "Lang1"}) {
    EXPECT_FALSE(hosts::usb_usage_for_dom_code(unknown).has_value()) << unknown;
  }
}

TEST(DomKeys, ArrowsReachTheReaderAsPcArrows) {
  const auto up = hosts::usb_usage_for_dom_code("ArrowUp");
  ASSERT_TRUE(up);
  const auto key = hosts::pc_key_for_usage(*up, {});
  ASSERT_TRUE(key);
  EXPECT_EQ(key->scan, 0x48);
}

TEST(WebDisplay, WholeMultiplesWhenTheyFitElseTheLargest43Fit) {
  struct Case {
    int w, h;
    double device_pixel_ratio;
    hosts::ImageRect expected;
  };
  const Case cases[] = {
      {640, 480, 1, {0, 0, 640, 480}},
      {800, 600, 1, {80, 60, 640, 480}},
      {1920, 1080, 1, {320, 60, 1280, 960}},
      {1280, 2000, 1, {0, 520, 1280, 960}},
      {320, 480, 1, {0, 120, 320, 240}},
      {0, 0, 1, {}},
      // A laptop's window at two device pixels to the CSS pixel: whole multiples still.
      {2560, 1800, 2, {320, 180, 1920, 1440}},
      {1280, 960, 2, {0, 0, 1280, 960}},
      // A phone of 360 x 800 CSS pixels, upright and turned: as large as it fits.
      {720, 1600, 2, {0, 530, 720, 540}},
      {1600, 720, 2, {320, 0, 960, 720}},
      {1080, 2400, 3, {0, 795, 1080, 810}},
  };
  for (const Case& c : cases) {
    const hosts::ImageRect r = hosts::web_display_rect(c.w, c.h, c.device_pixel_ratio);
    const std::string name = std::to_string(c.w) + "x" + std::to_string(c.h) + " at " +
                             std::to_string(c.device_pixel_ratio);
    EXPECT_EQ(r.x, c.expected.x) << name;
    EXPECT_EQ(r.y, c.expected.y) << name;
    EXPECT_EQ(r.w, c.expected.w) << name;
    EXPECT_EQ(r.h, c.expected.h) << name;
  }
}

}  // namespace
