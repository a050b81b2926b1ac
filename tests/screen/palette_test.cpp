#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/screen_rig.h"

namespace {

using vxtest::ScreenRig;

uint32_t loads(ScreenRig& rig) {
  return rig.machine.vga().dac().loads();
}

void to_scheme(ScreenRig& rig, uint8_t index) {
  rig.palette.set_scheme_index(index);
  rig.palette.fade_to_scheme();
}

struct FadeCase {
  const char* name;
  std::function<void(ScreenRig&)> before;
  std::function<void(ScreenRig&)> fade;
  uint32_t expected_loads;
};

TEST(Palette, FadesTakeOneLoadPerUnitOfTheLargestDistancePlusOne) {
  const auto from_black = [](ScreenRig& rig) { rig.palette.set_black(); };
  const FadeCase cases[] = {
      {"initial palette to black", [](ScreenRig&) {},
       [](ScreenRig& r) { r.palette.fade_to_black(); }, 64},
      {"black to scheme 0", from_black, [](ScreenRig& r) { to_scheme(r, 0); }, 64},
      {"black to scheme 1", from_black, [](ScreenRig& r) { to_scheme(r, 1); }, 64},
      {"black to scheme 2", from_black, [](ScreenRig& r) { to_scheme(r, 2); }, 58},
      {"scheme 0 to 1", [](ScreenRig& r) { to_scheme(r, 0); },
       [](ScreenRig& r) { to_scheme(r, 1); }, 64},
      {"scheme 1 to 2", [](ScreenRig& r) { to_scheme(r, 1); },
       [](ScreenRig& r) { to_scheme(r, 2); }, 64},
      {"scheme 2 to 0", [](ScreenRig& r) { to_scheme(r, 2); },
       [](ScreenRig& r) { to_scheme(r, 0); }, 17},
      {"equal palettes", [](ScreenRig& r) { to_scheme(r, 1); },
       [](ScreenRig& r) { to_scheme(r, 1); }, 1},
      {"black to black", from_black, [](ScreenRig& r) { r.palette.fade_to_black(); }, 1},
  };
  for (const FadeCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRig rig;
    rig.machine.set_video_mode(0x12);  // paced by the retrace of a graphics mode
    c.before(rig);
    const uint32_t start = loads(rig);
    const uint64_t frames_before = rig.host.now_us() / rig.machine.frame_period_us();
    c.fade(rig);
    EXPECT_EQ(loads(rig) - start, c.expected_loads);
    EXPECT_EQ(rig.palette.current(), rig.palette.target());
    // The DAC shows the current palette, one load per displayed frame.
    EXPECT_EQ(rig.machine.vga().dac().entries(), rig.palette.current());
    const uint64_t frames_after = rig.host.now_us() / rig.machine.frame_period_us();
    EXPECT_GE(frames_after - frames_before + 1, c.expected_loads);
  }
}

TEST(Palette, StartsWithTheTextModeColoursAndAZeroTarget) {
  ScreenRig rig;
  const auto& p = rig.palette.current();
  EXPECT_EQ((std::array<uint8_t, 3>{p[20 * 3], p[20 * 3 + 1], p[20 * 3 + 2]}),
            (std::array<uint8_t, 3>{42, 21, 0}));
  EXPECT_EQ(p[6 * 3 + 0] | p[6 * 3 + 1] | p[6 * 3 + 2], 0);
  EXPECT_EQ(p[63 * 3 + 2], 63);
  EXPECT_EQ(p[1 * 3 + 2], 42);
  EXPECT_EQ(rig.palette.target(), screen::PaletteBytes{});
  // The first load of the first fade already blacks every entry beyond the text colours.
  rig.palette.fade_to_target();  // target is zero: the same fade as FadeToBlack
  EXPECT_EQ(rig.palette.current(), screen::PaletteBytes{});
}

TEST(Palette, IsDarkLooksAtEntry15Only) {
  ScreenRig rig;
  EXPECT_TRUE(rig.palette.is_dark()) << "the initial palette has entry 15 black";
  for (uint8_t s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    to_scheme(rig, s);
    EXPECT_FALSE(rig.palette.is_dark());
  }
  rig.palette.fade_to_black();
  EXPECT_TRUE(rig.palette.is_dark());
  const struct {
    int component;  // which component of entry 15 is non-zero, -1 none
    bool dark;
  } cases[] = {{-1, true}, {0, false}, {1, false}, {2, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.component);
    rig.palette.current().fill(40);
    rig.palette.current()[45] = rig.palette.current()[46] = rig.palette.current()[47] = 0;
    if (c.component >= 0) {
      rig.palette.current()[static_cast<size_t>(45 + c.component)] = 1;
    }
    EXPECT_EQ(rig.palette.is_dark(), c.dark);
  }
}

TEST(Palette, FadeToSchemeTouchesEntries0To15Only) {
  ScreenRig rig;
  rig.palette.set_black();
  for (size_t i = 48; i < 768; ++i) {
    rig.palette.current()[i] = 5;
    rig.palette.target()[i] = 5;
  }
  to_scheme(rig, 2);
  for (size_t i = 48; i < 768; ++i) {
    ASSERT_EQ(rig.palette.target()[i], 5) << i;
    ASSERT_EQ(rig.palette.current()[i], 5) << i;
  }
  // Scheme 2, pixel value 15.
  EXPECT_EQ(rig.palette.current()[45], 55);
  EXPECT_EQ(rig.palette.current()[46], 57);
  EXPECT_EQ(rig.palette.current()[47], 55);
}

TEST(Palette, SchemeIndexAbove2ShowsScheme0) {
  for (uint8_t index : {3, 200, 255}) {
    SCOPED_TRACE(static_cast<int>(index));
    ScreenRig reference;
    to_scheme(reference, 0);
    ScreenRig rig;
    to_scheme(rig, index);
    EXPECT_EQ(rig.palette.current(), reference.palette.current());
    EXPECT_EQ(rig.palette.scheme_index(), index);
  }
}

TEST(Palette, IdentityAttributesAndBlack) {
  ScreenRig rig;
  rig.palette.set_identity_attributes();
  const std::array<uint8_t, 17> identity = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                            9, 10, 11, 12, 13, 14, 15, 0};
  EXPECT_EQ(rig.machine.vga().palette_registers(), identity);
  const uint32_t start = loads(rig);
  rig.palette.set_black();
  EXPECT_EQ(loads(rig) - start, 1u);
  EXPECT_EQ(rig.machine.vga().dac().entries(), platform::Dac::Palette{});
}

}  // namespace
