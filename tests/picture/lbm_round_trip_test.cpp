// The picture writer against the reader's own loader: what the screen shows after the
// fade-in is the picture, in each of the four modes.

#include <gtest/gtest.h>

#include "picture/picture_rig.h"
#include "platform/vga/render.h"
#include "tools/lbm/lbm_encoder.h"

namespace {

lbm::IndexedImage pattern(int width, int height, int colours) {
  lbm::IndexedImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < colours; ++i) {
    image.palette.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11),
                             static_cast<uint8_t>(i * 91 + 7)});
  }
  image.pixels.resize(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Long runs on the left, noise on the right: both kinds of ByteRun1 run.
      const int v = x < width / 2 ? (y / 9 + x / 50) : (x * 7 + y * 3 + (x / 13) * (y / 7));
      image.pixels[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(v % colours);
    }
  }
  return image;
}

TEST(LbmRoundTrip, EveryModeShowsThePicture) {
  struct Case {
    int width, height, colours;
    uint8_t mode;
  };
  for (const Case c : {Case{320, 200, 16, 0x0D}, Case{640, 350, 16, 0x10}, Case{640, 480, 16, 0x12},
                       Case{320, 200, 256, 0x13}}) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.colours);
    const lbm::IndexedImage image = pattern(c.width, c.height, c.colours);
    const auto form = lbm::form_for(c.width, c.height, image.palette.size(), nullptr);
    ASSERT_TRUE(form);
    vxtest::LoaderRig rig;
    ASSERT_EQ(rig.load({{"PIC.LBM", lbm::encode(image, *form)}}, "PIC.LBM"), -1);
    EXPECT_EQ(rig.host.modes_set(), std::vector<uint8_t>{c.mode});
    platform::VgaRenderer renderer;
    const platform::Frame frame = renderer.render(rig.machine().vga());
    ASSERT_EQ(frame.width, c.width);
    ASSERT_EQ(frame.height, c.height);
    size_t wrong = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
      const lbm::Rgb& rgb = image.palette[image.pixels[i]];
      uint32_t want = 0;
      for (uint8_t comp : rgb) {
        want = (want << 8) | platform::expand_component(static_cast<uint8_t>(comp >> 2));
      }
      wrong += frame.pixels[i] != want;
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST(LbmEncoder, RunsNeverUseTheNoOperationByte) {
  const std::vector<uint8_t> run128(128, 9), run129(129, 9), run2 = {4, 4};
  EXPECT_EQ(lbm::byterun1(run128.data(), run128.size()), (std::vector<uint8_t>{0x81, 9}));
  EXPECT_EQ(lbm::byterun1(run129.data(), run129.size()), (std::vector<uint8_t>{0x81, 9, 0x00, 9}));
  EXPECT_EQ(lbm::byterun1(run2.data(), run2.size()), (std::vector<uint8_t>{0xFF, 4}));
  const std::vector<uint8_t> mixed = {1, 2, 3, 3, 3, 3, 5};
  EXPECT_EQ(lbm::byterun1(mixed.data(), mixed.size()),
            (std::vector<uint8_t>{0x01, 1, 2, 0xFD, 3, 0x00, 5}));
}

TEST(LbmEncoder, FormFollowsSizeAndColours) {
  struct Case {
    int width, height;
    size_t colours;
    std::optional<lbm::Form> form;
  };
  const Case cases[] = {
      {320, 200, 16, lbm::Form::kIlbm}, {320, 200, 17, lbm::Form::kPbm},
      {320, 200, 256, lbm::Form::kPbm}, {320, 200, 257, std::nullopt},
      {640, 350, 16, lbm::Form::kIlbm}, {640, 480, 2, lbm::Form::kIlbm},
      {640, 480, 17, std::nullopt},     {800, 600, 16, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.colours);
    std::string error;
    EXPECT_EQ(lbm::form_for(c.width, c.height, c.colours, &error), c.form);
    EXPECT_EQ(error.empty(), c.form.has_value());
  }
}

}  // namespace
