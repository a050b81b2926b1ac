// `vxtool lbm` from pictures that do not fit a mode as they come: a small photo-like
// picture made here (a sky, a sun, hills, grain), scaled, reduced and shown by the reader's
// own loader (`vxtool picture`), held against golden pictures in tests/golden/. A missing
// reference is written and the test fails, so that it can be looked at and committed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "os/png.h"
#include "support/test_machine.h"
#include "support/vxtool_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A landscape of `width` x `height` in full colour: no two neighbours alike, as in a photo.
std::vector<uint32_t> photo(int width, int height) {
  std::vector<uint32_t> px;
  uint32_t seed = 1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double u = static_cast<double>(x) / width;
      const double v = static_cast<double>(y) / height;
      seed = seed * 1103515245 + 12345;
      const double grain = static_cast<int>(seed >> 16 & 15) - 7.5;
      double r = 40 + 200 * v;
      double g = 80 + 120 * v;
      double b = 230 - 120 * v;
      const double sun = std::hypot(u - 0.7, (v - 0.3) * height / width);
      if (sun < 0.08) {
        r = 255;
        g = 230 - 300 * sun;
        b = 120;
      }
      if (v > 0.6 + 0.08 * std::sin(u * 9) + 0.04 * std::sin(u * 23)) {
        r = 40 + 60 * u;
        g = 110 + 50 * std::sin(u * 31 + v * 7);
        b = 40;
      }
      const auto c = [grain](double x) {
        return static_cast<uint32_t>(std::clamp(x + grain, 0.0, 255.0));
      };
      px.push_back(c(r) << 16 | c(g) << 8 | c(b));
    }
  }
  return px;
}

struct FitCase {
  std::string name;
  int width;
  int height;
  std::vector<std::string> options;
  std::string said;  // in the tool's line
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class LbmFit : public testing::TestWithParam<FitCase> {};

TEST_P(LbmFit, ShowsAsTheGoldenPicture) {
  const FitCase& c = GetParam();
  vxtest::TempDir dir;
  const std::vector<uint32_t> px = photo(c.width, c.height);
  ASSERT_TRUE(os::write_png_rgb(dir.path() / "photo.png", c.width, c.height, px.data()));
  dir.write("panel.gpl",
            bytes("GIMP Palette\nName: panel\n# the first scheme's colours\n"
                  "0 0 0\n#512C00\n#A65D00\n#FF8E00\n#456159\n#2C2441\n#5D518A\n#8E7DD3\n"
                  "#34514D\n#456565\n#597579\n#71868E\n#8A96A6\n#A6AABA\n#BEC3CF\n#DFDFE7\n"));
  std::vector<std::string> args = {"lbm", "photo.png", "-o", "PHOTO.LBM"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const auto made = vxtest::run_vxtool(dir.path(), args);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find(c.said), std::string::npos) << made.out;
  ASSERT_EQ(vxtest::run_vxtool(dir.path(), {"pack", "t.exe", "PHOTO.LBM"}).status, 0);
  const auto shown =
      vxtest::run_vxtool(dir.path(), {"picture", "t.exe", "PHOTO.LBM", "-o", "shown.png"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  os::PngImage actual;
  ASSERT_TRUE(os::read_png_rgb(dir.path() / "shown.png", actual));

  const fs::path reference =
      fs::path(VX_SOURCE_DIR) / "tests" / "golden" / ("lbm-" + c.name + ".png");
  if (!fs::exists(reference)) {
    os::write_png_rgb(reference, actual.width, actual.height, actual.pixels.data());
    FAIL() << "no reference yet; wrote " << reference << ": look at it and commit it";
  }
  os::PngImage expected;
  ASSERT_TRUE(os::read_png_rgb(reference, expected));
  ASSERT_EQ(expected.width, actual.width);
  ASSERT_EQ(expected.height, actual.height);
  size_t differing = 0;
  for (size_t i = 0; i < expected.pixels.size(); ++i) {
    differing += expected.pixels[i] != actual.pixels[i] ? 1 : 0;
  }
  if (differing != 0) {
    const fs::path out = fs::path(VX_BIN_DIR).parent_path() / "golden-actual";
    fs::create_directories(out);
    os::write_png_rgb(out / ("lbm-" + c.name + "-ACTUAL.png"), actual.width, actual.height,
                      actual.pixels.data());
    FAIL() << differing << " pixels differ from " << reference;
  }
}

INSTANTIATE_TEST_SUITE_P(
    vxtool_lbm, LbmFit,
    testing::Values(FitCase{"wide-letterboxed-320x200", 360, 180, {}, "(letterboxed), 256 colours"},
                    FitCase{"tall-cropped-dithered-640x480",
                            150,
                            200,
                            {"--mode", "640x480", "--crop", "--dither"},
                            "(cropped), 16 colours, dithered"},
                    FitCase{"panel-colours-640x350",
                            200,
                            150,
                            {"--mode", "640x350", "--palette", "panel.gpl"},
                            "16 colours of the palette"}),
    [](const testing::TestParamInfo<FitCase>& info) {
      std::string name;
      for (const char ch : info.param.name) {
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      }
      return name;
    });

// Pixel art scaled to the nearest pixel by a whole number and centred, each pixel a block
// of the mode's; a transparent picture laid over the background asked for (the letterbox
// too); both seen from the picture file, unpacked.
TEST(vxtool_lbm, NearestPixelsAndBackground) {
  vxtest::TempDir dir;
  constexpr int kW = 100;
  constexpr int kH = 60;
  std::vector<uint32_t> art(kW * kH);
  std::vector<uint8_t> rgba(art.size() * 4);
  for (size_t i = 0; i < art.size(); ++i) {
    art[i] = (i % kW / 3 + i / kW / 5) % 2 != 0 ? 0xFFFF00 : 0x0000FF;
    rgba[4 * i] = i % kW < kW / 2 ? 0xFF : 0;  // left half opaque white, the right transparent
    rgba[4 * i + 1] = rgba[4 * i];
    rgba[4 * i + 2] = rgba[4 * i];
    rgba[4 * i + 3] = rgba[4 * i];
  }
  ASSERT_TRUE(os::write_png_rgb(dir.path() / "art.png", kW, kH, art.data()));
  // As thin as the converter takes (sides 16 to 1).
  const std::vector<uint32_t> thin(16, 0xFFFFFF);
  ASSERT_TRUE(os::write_png_rgb(dir.path() / "thin.png", 1, 16, thin.data()));
  std::vector<uint8_t> png;
  ASSERT_TRUE(os::encode_png_rgba(kW, kH, rgba.data(), png));
  dir.write("half.png", png);

  const struct {
    std::string in;
    std::vector<std::string> options;
    std::string said;
    // The screen pixel (x, y) against the picture's (x / k - dx, y / k - dy), else the colour.
    int k;
    uint32_t right;  // the colour at the right of the screen
  } cases[] = {
      {"art.png", {"--scale", "nearest"}, "(letterboxed, nearest pixel, x3), 3 colours", 3, 0},
      // One pixel wide, cropped: grown 320 times to fill, far taller than the mode.
      {"thin.png", {"--scale", "nearest", "--crop"}, "(cropped, nearest pixel, x320)", 0, 0xFFFFFF},
      {"half.png",
       {"--background", "#FF0000"},
       "(letterboxed, transparency over #FF0000)",
       0,
       0xFF0000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    std::vector<std::string> args = {"lbm", c.in, "-o", "OUT.LBM"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const auto made = vxtest::run_vxtool(dir.path(), args);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_NE(made.out.find(c.said), std::string::npos) << made.out;
    const auto shown = vxtest::run_vxtool(dir.path(), {"picture", "OUT.LBM", "-o", "shown.png"});
    ASSERT_EQ(shown.status, 0) << shown.err;
    os::PngImage s;
    ASSERT_TRUE(os::read_png_rgb(dir.path() / "shown.png", s));
    ASSERT_EQ(s.width, 320);
    ASSERT_EQ(s.height, 200);
    EXPECT_EQ(s.pixels[100 * 320 + 319], c.right);
    if (c.k != 0) {
      const int dx = (320 - kW * c.k) / 2;
      const int dy = (200 - kH * c.k) / 2;
      for (int y = dy; y < dy + kH * c.k; ++y) {
        for (int x = dx; x < dx + kW * c.k; ++x) {
          ASSERT_EQ(s.pixels[static_cast<size_t>(y * 320 + x)],
                    art[static_cast<size_t>((y - dy) / c.k * kW + (x - dx) / c.k)])
              << x << ", " << y;
        }
      }
    }
  }
}

// A picture that fits as it is goes the exact way; what cannot be read is refused and
// nothing is written.
TEST(vxtool_lbm, ExactPicturesAndRefusals) {
  vxtest::TempDir dir;
  std::vector<uint32_t> five(320 * 200);
  for (size_t i = 0; i < five.size(); ++i) {
    five[i] = std::vector<uint32_t>{0, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}[i / 7 % 5];
  }
  ASSERT_TRUE(os::write_png_rgb(dir.path() / "five.png", 320, 200, five.data()));
  const auto exact = vxtest::run_vxtool(dir.path(), {"lbm", "five.png", "-o", "FIVE.LBM"});
  ASSERT_EQ(exact.status, 0) << exact.err;
  EXPECT_NE(exact.out.find("320 x 200, 5 colours, as it is"), std::string::npos) << exact.out;

  dir.write("junk.png", bytes("\x89PNG but not really"));
  dir.write("bad.gpl", bytes("#000000\n300 0 0\n"));
  const auto junk = vxtest::run_vxtool(dir.path(), {"lbm", "junk.png", "-o", "JUNK.LBM"});
  EXPECT_EQ(junk.status, 1);
  EXPECT_NE(junk.err.find("junk.png: a picture whose header cannot be read"), std::string::npos)
      << junk.err;
  const auto palette =
      vxtest::run_vxtool(dir.path(), {"lbm", "five.png", "-o", "BAD.LBM", "--palette", "bad.gpl"});
  EXPECT_EQ(palette.status, 1);
  EXPECT_NE(palette.err.find("bad.gpl: line 2 is neither #RRGGBB nor R G B (0-255)"),
            std::string::npos)
      << palette.err;
  const auto mode =
      vxtest::run_vxtool(dir.path(), {"lbm", "five.png", "-o", "M.LBM", "--mode", "800x600"});
  EXPECT_EQ(mode.status, 2);
  EXPECT_FALSE(fs::exists(dir.path() / "JUNK.LBM"));
  EXPECT_FALSE(fs::exists(dir.path() / "BAD.LBM"));
  EXPECT_FALSE(fs::exists(dir.path() / "M.LBM"));
}

}  // namespace
