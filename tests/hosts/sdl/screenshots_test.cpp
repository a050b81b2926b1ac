// Screenshots: where they go, their names, their format and the 4:3 copy.

#include "hosts/sdl/screenshots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "os/png.h"
#include "support/environment.h"
#include "support/test_machine.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

// A frame of four colours in bands, so that the paletted file needs a palette of four.
std::vector<uint32_t> banded_frame(int width, int height) {
  std::vector<uint32_t> px(static_cast<size_t>(width) * static_cast<size_t>(height));
  constexpr uint32_t kColours[] = {0x000000, 0xFF8E00, 0x8A96A6, 0xDFDFE7};
  for (size_t i = 0; i < px.size(); ++i) {
    px[i] = kColours[(i % static_cast<size_t>(width)) * 4 / static_cast<size_t>(width)];
  }
  return px;
}

// The colour type in a PNG file's header (3: paletted).
int png_colour_type(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> head(26);
  in.read(head.data(), 26);
  return static_cast<unsigned char>(head[25]);
}

TEST(four_by_three_repeats, WholeMultiplesNearFourByThree) {
  const struct {
    int width, height;
    PixelRepeats repeats;
  } cases[] = {
      {320, 200, {5, 6}},  // 1600 x 1200
      {640, 480, {3, 3}},  // 1920 x 1440
      {640, 350, {3, 4}},  // 1920 x 1400
      {720, 400, {3, 4}},  // 2160 x 1600, the text screen
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    EXPECT_EQ(four_by_three_repeats(c.width, c.height), c.repeats);
  }
}

TEST(save_screenshot, PalettedAtTheModesSizeWithItsFourByThreeCopy) {
  const vxtest::TempDir dir;
  const std::vector<uint32_t> frame = banded_frame(320, 200);
  const std::string report = save_screenshot(frame.data(), 320, 200, {dir.path()}, true);
  const fs::path shot = dir.path() / "vellaxo-0001.png";
  const fs::path copy = dir.path() / "vellaxo-0001-4x3.png";
  EXPECT_EQ(report, "vellaxo: screenshot " + shot.string() + "\nvellaxo: screenshot " +
                        copy.string() + "\n");
  EXPECT_EQ(png_colour_type(shot), 3);
  EXPECT_EQ(png_colour_type(copy), 3);
  os::PngImage image;
  ASSERT_TRUE(os::read_png_rgb(shot, image));
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.pixels, frame);
  ASSERT_TRUE(os::read_png_rgb(copy, image));
  ASSERT_EQ(image.width, 1600);
  ASSERT_EQ(image.height, 1200);
  for (const auto& [x, y] : {std::pair{0, 0}, {79, 5}, {80, 0}, {1599, 1199}, {801, 600}}) {
    EXPECT_EQ(image.pixels[static_cast<size_t>(y) * 1600 + static_cast<size_t>(x)],
              frame[static_cast<size_t>(y / 6) * 320 + static_cast<size_t>(x / 5)])
        << x << "," << y;
  }
}

TEST(save_screenshot, TakenNamesAreSkippedAndNothingGoesThroughALink) {
  const vxtest::TempDir dir;
  dir.write("vellaxo-0001.png", {1, 2, 3});
  fs::create_symlink(dir.path() / "nowhere", dir.path() / "vellaxo-0002.png");
  const std::vector<uint32_t> frame = banded_frame(640, 480);
  const std::string report = save_screenshot(frame.data(), 640, 480, {dir.path()}, false);
  EXPECT_EQ(report, "vellaxo: screenshot " + (dir.path() / "vellaxo-0003.png").string() + "\n");
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
  EXPECT_EQ(fs::file_size(dir.path() / "vellaxo-0001.png"), 3u);
}

TEST(save_screenshot, AFolderThatTakesNoFileHandsOnToTheNext) {
  // A file where the folder should be stands for any folder that refuses new files
  // (read-only media refuse them as well, with another reason).
  const vxtest::TempDir dir;
  dir.write("not-a-folder", {0});
  const fs::path pictures = dir.path() / "Pictures" / "vellaxo";
  const std::vector<uint32_t> frame = banded_frame(640, 480);
  const std::string report =
      save_screenshot(frame.data(), 640, 480, {dir.path() / "not-a-folder", pictures}, false);
  EXPECT_EQ(report, "vellaxo: screenshot " + (pictures / "vellaxo-0001.png").string() + "\n");
  EXPECT_TRUE(fs::is_regular_file(pictures / "vellaxo-0001.png"));

  const std::string refused =
      save_screenshot(frame.data(), 640, 480, {dir.path() / "not-a-folder"}, false);
  EXPECT_EQ(refused, "vellaxo: cannot save a screenshot: " +
                         (dir.path() / "not-a-folder").string() + ": Not a directory\n");
}

using vxtest::Environment;

TEST(pictures_folder, FromTheEnvironmentUserDirsOrHome) {
  const vxtest::TempDir dir;
  const std::string home = (dir.path() / "home").string();
  const std::string config = (dir.path() / "config").string();
  fs::create_directories(config);
  const struct {
    const char* name;
    std::optional<std::string> pictures_dir;
    std::optional<std::string> user_dirs;  // the file's text, when there is one
    std::optional<std::string> expected;
  } cases[] = {
      {"environment", "/srv/pics", std::nullopt, "/srv/pics/vellaxo"},
      {"user-dirs with $HOME", std::nullopt,
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       home + "/Bilder/vellaxo"},
      {"user-dirs absolute", std::nullopt, "XDG_PICTURES_DIR=\"/data/Képek\"\n",
       "/data/Képek/vellaxo"},
      {"user-dirs without the line", std::nullopt, "XDG_MUSIC_DIR=\"$HOME/Music\"\n",
       home + "/Pictures/vellaxo"},
      {"relative environment ignored", "pics", std::nullopt, home + "/Pictures/vellaxo"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Environment env;
    env.set("HOME", home);
    env.set("XDG_CONFIG_HOME", config);
    env.set("XDG_PICTURES_DIR", c.pictures_dir);
    fs::remove(fs::path(config) / "user-dirs.dirs");
    if (c.user_dirs) {
      std::ofstream(fs::path(config) / "user-dirs.dirs") << *c.user_dirs;
    }
    EXPECT_EQ(pictures_folder(), c.expected ? std::optional<fs::path>(*c.expected) : std::nullopt);
  }
  Environment env;
  env.set("HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  env.set("XDG_PICTURES_DIR", std::nullopt);
  EXPECT_EQ(pictures_folder(), std::nullopt);
}

}  // namespace
}  // namespace hosts
