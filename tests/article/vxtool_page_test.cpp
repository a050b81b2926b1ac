// `vxtool page` and `vxtool fonts` on a small container built here.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "article/fonts.h"
#include "container/container_writer.h"
#include "os/png.h"
#include "screen/screen.h"
#include "support/test_machine.h"

namespace {

struct Result {
  int status;
  std::string out;
};

Result run(const std::string& args) {
  const char* bin = std::getenv("VX_BIN");
  const std::string command = std::string(bin ? bin : ".") + "/vxtool " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  std::string out;
  char buffer[256];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    out.append(buffer, n);
  }
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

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
  std::string page_args(int page) const {
    return "page '" + container_.string() + "' T.TXT --width 80 --page " + std::to_string(page);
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
    const Result r = run(page_args(c.page));
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
  }
}

TEST_F(VxtoolPage, WritesTheLayerAsAPicture) {
  const std::filesystem::path png = dir_.path() / "page.png";
  ASSERT_EQ(run(page_args(1) + " -o '" + png.string() + "'").status, 0);
  os::PngImage image;
  ASSERT_TRUE(os::read_png_rgb(png, image));
  ASSERT_EQ(image.width, 640);
  ASSERT_EQ(image.height, 352);
  EXPECT_EQ(image.pixels[0], 0xFFFFFFu) << "the bar of the first glyph";
  EXPECT_EQ(image.pixels[1], 0u);
  EXPECT_EQ(image.pixels[16 * 640 + 16], 0xFFFFFFu) << "line 1, cell 2: the 'd' of 'End'";
  EXPECT_EQ(image.pixels[16 * 640 + 24], 0u);
}

TEST_F(VxtoolPage, DrawsAFontSheet) {
  const std::filesystem::path png = dir_.path() / "fonts.png";
  ASSERT_EQ(run("fonts '" + container_.string() + "' -o '" + png.string() + "'").status, 0);
  os::PngImage image;
  ASSERT_TRUE(os::read_png_rgb(png, image));
  EXPECT_EQ(image.pixels[0], 0xFFFFFFu);
}

}  // namespace
