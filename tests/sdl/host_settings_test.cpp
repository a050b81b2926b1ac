// The reader's own settings file and the state file that stands in for a read-only issue's
// configuration file.

#include "platform/sdl/host_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/sdl/config_fallback.h"
#include "support/test_machine.h"

namespace platform {
namespace {

TEST(HostSettings, FormatAndParseRoundTrip) {
  HostSettings s;
  s.window = {1280, 960, true, -20, 45, true, "DP-2 Dell 27\""};
  s.scale = ScaleMode::kInteger;
  s.screenshot_43 = true;
  s.volume = 35;
  s.mute = true;
  s.mute_unfocused = true;
  s.buffer = 2048;
  EXPECT_EQ(parse_host_settings(format_host_settings(s)), s);
  EXPECT_EQ(parse_host_settings(format_host_settings(HostSettings{})), HostSettings{});
}

TEST(HostSettings, BadLinesAndValuesKeepTheDefaults) {
  const HostSettings s = parse_host_settings(
      "garbage\n[window]\nwidth = wide\nheight=700\r\nx = 5\nfullscreen = maybe\nscale = blurry\n"
      "[sound]\nvolume = 300\nmute = yes\nbuffer = 100\nunknown = 1\n[other]\nvolume = 5\n");
  EXPECT_EQ(s.window.width, 0);
  EXPECT_EQ(s.window.height, 700);
  EXPECT_FALSE(s.window.has_position) << "x without y";
  EXPECT_FALSE(s.window.fullscreen);
  EXPECT_EQ(s.scale, ScaleMode::kSharp);
  EXPECT_EQ(s.volume, 100);
  EXPECT_TRUE(s.mute);
  EXPECT_EQ(s.buffer, 0);
}

TEST(HostSettings, WrittenOnlyWhenChanged) {
  vxtest::TempDir dir;
  const auto path = dir.path() / "conf" / "vellaxo" / "vellaxo.conf";
  std::string error;
  const HostSettings loaded = load_host_settings(path);  // missing: the defaults
  EXPECT_EQ(loaded, HostSettings{});
  ASSERT_TRUE(save_host_settings(path, loaded, loaded, &error));
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";
  HostSettings changed = loaded;
  changed.volume = 60;
  ASSERT_TRUE(save_host_settings(path, changed, loaded, &error)) << error;
  EXPECT_EQ(load_host_settings(path), changed);
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST(ConfigFallback, AWritableFolderKeepsItsOwnFile) {
  vxtest::TempDir dir;
  EXPECT_EQ(config_fallback(dir.path(), "Vx#4.exe", "Vx.Cfg"), std::nullopt);
  dir.write("Vx.Cfg", {0, 1, 220});
  EXPECT_EQ(config_fallback(dir.path(), "Vx#4.exe", "Vx.Cfg"), std::nullopt);
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1) << "the probe left nothing behind";
}

TEST(ConfigFallback, OneNamePerContainerPath) {
  const std::string a = config_fallback_name("/media/cdrom/Vx#4.exe");
  EXPECT_EQ(a.rfind("cdrom-", 0), 0u) << a;
  EXPECT_EQ(a.substr(a.size() - 4), ".cfg");
  EXPECT_EQ(a, config_fallback_name("/media/cdrom/Vx#4.exe"));
  EXPECT_NE(a, config_fallback_name("/media/cdrom1/../cdrom/Vx#4.exe"));
  EXPECT_NE(a, config_fallback_name("/mnt/cdrom/Vx#4.exe")) << "same folder name, other path";
  const std::string odd = config_fallback_name("/x/../.hidden dir;rm -rf/VX#4.EXE");
  EXPECT_EQ(odd.find('/'), std::string::npos);
  EXPECT_EQ(odd.find(' '), std::string::npos);
  EXPECT_NE(odd.front(), '.');
}

}  // namespace
}  // namespace platform
