// `vxtool page` and `vxtool fonts` on a small container built here.

#include <gtest/gtest.h>

#include <string>

#include "article/fonts.h"
#include "container/container_writer.h"
#include "os/png.h"
#include "screen/screen.h"
#include "support/test_machine.h"
#include "support/vxtool_run.h"

namespace {

using vxtest::run_vxtool;
using vxtest::VxtoolResult;

class VxtoolPage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<uint8_t> chr(20480);
    for (int g = 0; g < 256; ++g) {
      for (int r = 0; r < 16; ++r) {
        chr[static_cast<size_t>(16 * g + r)] = 0x80;  // a bar at each cell's left pixel
      }
    }
    const std::vector<uint8_t> pic = {2, 0, 1, 0, 1, 0, 0xFF};
    std::string text;
    for (int i = 0; i < 22; ++i) {
      text += "X\r\n";
    }
    text += std::string(
        "L\x06"
        "A.TXT\x00\r\nEnd",
        13);
    container_ = dir_.path() / "issue.bin";
    container::write_container(container_, {{article::kFontMember, chr},
                                            {screen::kInlinePicturesMember, pic},
                                            {"T.TXT", {text.begin(), text.end()}}});
  }
  std::vector<std::string> page_args(int page) const {
    return {"page", container_.string(), "T.TXT", "--width", "80", "--page", std::to_string(page)};
  }

  vxtest::TempDir dir_;
  std::filesystem::path container_;
};

TEST_F(VxtoolPage, PrintsTheNextEntryAndTheLinksOfEachPage) {
  const struct {
    int page;
    int status;
    std::string out;
  } cases[] = {
      {0, 0, "next 66\nlinks\n"},
      {1, 0, "next 65535\nlinks 0:66\n"},
      {2, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const VxtoolResult r = run_vxtool(dir_.path(), page_args(c.page));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(VxtoolPage, WritesTheLayerAsAPicture) {
  const std::filesystem::path png = dir_.path() / "page.png";
  std::vector<std::string> args = page_args(1);
  args.insert(args.end(), {"-o", png.string()});
  ASSERT_EQ(run_vxtool(dir_.path(), args).status, 0);
  os::PngImage image;
  ASSERT_TRUE(os::read_png_rgb(png, image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 352);
  EXPECT_EQ(image.pixels[0], 0xFFFFFFu) << "the bar of the first glyph";
  EXPECT_EQ(image.pixels[1], 0u);
  EXPECT_EQ(image.pixels[16 * 640 + 16], 0xFFFFFFu) << "line 1, cell 2: the 'd' of 'End'";
  EXPECT_EQ(image.pixels[16 * 640 + 24], 0u);
}

// An article still in its markup, laid out in the fonts of a VX.CHR (here the container's)
// before anything is packed, is the same page as the packed one.
TEST_F(VxtoolPage, LaysOutAMarkupFileBeforeItIsPacked) {
  std::string markup;
  for (int i = 0; i < 22; ++i) {
    markup += "X\n";
  }
  dir_.write("t.txt", vxtest::bytes_of(markup + "L{link2 A.TXT}\nEnd"));
  std::vector<std::string> packed = page_args(1);
  packed.insert(packed.end(), {"-o", "packed.png"});
  const VxtoolResult a = run_vxtool(dir_.path(), packed);
  const VxtoolResult b = run_vxtool(
      dir_.path(), {"page", "t.txt", "--font", container_.string(), "--pieces", container_.string(),
                    "--width", "80", "--page", "1", "-o", "preview.png"});
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(dir_.read("preview.png"), dir_.read("packed.png"));

  const VxtoolResult no_font =
      run_vxtool(dir_.path(), {"page", "t.txt", "--width", "80", "--page", "0"});
  EXPECT_EQ(no_font.status, 2);
}

TEST_F(VxtoolPage, DrawsAFontSheet) {
  const std::filesystem::path png = dir_.path() / "fonts.png";
  ASSERT_EQ(run_vxtool(dir_.path(), {"fonts", container_.string(), "-o", png.string()}).status, 0);
  os::PngImage image;
  ASSERT_TRUE(os::read_png_rgb(png, image));
  EXPECT_EQ(image.pixels[0], 0xFFFFFFu);
}

}  // namespace
