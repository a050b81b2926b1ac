// The reader's own settings file and the state file that stands in for a read-only issue's
// configuration file.

#include "desktop/settings_schema.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/config_fallback.h"
#include "desktop/settings_place.h"
#include "support/source_file.h"
#include "support/test_machine.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

TEST(Settings, FormatAndParseRoundTrip) {
  Settings s;
  s.window = {1280, 960, true, -20, 45, true, "DP-2 Dell 27\""};
  s.scale = hosts::ScaleMode::kInteger;
  s.screenshot_43 = true;
  s.volume = 35;
  s.mute = true;
  s.mute_unfocused = true;
  s.buffer = 2048;
  EXPECT_EQ(parse_settings(format_settings(s)), s);
  EXPECT_EQ(parse_settings(format_settings(Settings{})), Settings{});
}

using vxtest::source_file;

// The first file written holds each section once and explains every setting after its value;
// the default keys stand in it as comments, so that nothing is pinned that the user did not
// choose.
TEST(format_settings, ExplainsEverySettingAndListsTheKeysAsComments) {
  const std::string text = format_settings(Settings{});
  for (const char* line : {
           "[window]\n",
           "scale = sharp         # sharp, integer or nearest\n",
           "goodbye = true        # false: the window closes at the end without the goodbye "
           "message\n",
           "volume = 100          # 0 to 100 percent (+ and -)\n",
           "mute_unfocused = false # true: silent while another window has the focus\n",
           "programs = ask        # ask, never or always: may program links start programs\n",
           "speech = page         # off, page (the S key) or follow (each page, picture and "
           "link)\n",
           "contrast = normal     # normal or high: text pages in yellow on black\n",
           "[keys]                # the reader's own keys, each a list of SDL key names\n",
           "# softer = -, Keypad - # softer\n",
           "# shelf = O           # the issue shelf: open another issue\n",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "in:\n" << text;
  }
  std::vector<std::string> sections;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("[")) {
      const std::string name = line.substr(0, line.find(']') + 1);
      EXPECT_EQ(std::count(sections.begin(), sections.end(), name), 0) << name << " twice";
      sections.push_back(name);
    } else if (!line.starts_with("#")) {
      EXPECT_NE(line.find(" # "), std::string::npos) << line << ": not explained";
    }
  }
  std::vector<std::string> warnings;
  const Settings read = parse_settings(text, &warnings);
  EXPECT_EQ(read, Settings{});
  EXPECT_TRUE(read.keys.empty());
  EXPECT_TRUE(warnings.empty());
}

// The manual's example is the file the reader writes, byte for byte.
TEST(format_settings, IsTheManualsExample) {
  const std::string manual = source_file("docs/reader.md");
  const size_t start = manual.find("```\n# The Vellaxo reader's own settings");
  ASSERT_NE(start, std::string::npos);
  const size_t end = manual.find("```\n", start + 4);
  Settings example;
  example.window = {1280, 960, true, 100, 60, false, "HDMI-1"};
  EXPECT_EQ(manual.substr(start + 4, end - start - 4), format_settings(example));
}

// A setting of the schema written under another of its sections (or before any heading) is
// taken and said once, naming its own section; so is a key of [keys]. Under a section of no
// settings it is said and left alone.
TEST(parse_settings, ASettingInAnotherSectionIsTakenWithAWord) {
  std::vector<std::string> warnings;
  const Settings s = parse_settings(
      "volume = 30\n[reading]\nresume = false\nspeak = F8\n[window]\nmute = true\n"
      "[mine]\nprograms = never\n",
      &warnings);
  EXPECT_EQ(s.volume, 30);
  EXPECT_FALSE(s.resume);
  EXPECT_TRUE(s.mute);
  EXPECT_EQ(s.programs, ProgramsSetting::kAsk);
  EXPECT_EQ(s.keys, (std::map<std::string, std::string>{{"speak", "F8"}}));
  const std::vector<std::string> expected = {
      "line 1: volume belongs in [sound], not before any [section]; taken",
      "line 3: resume belongs in [issue], not [reading]; taken",
      "line 4: speak belongs in [keys], not [reading]; taken",
      "line 6: mute belongs in [sound], not [window]; taken",
      "line 8: programs belongs in [issue], not [mine]; ignored",
  };
  EXPECT_EQ(warnings, expected);
  // A rewrite changes it where it stands.
  const std::string text = "[window]\nvolume = 30\n";
  Settings louder = parse_settings(text);
  louder.volume = 40;
  EXPECT_EQ(update_settings(text, parse_settings(text), louder), "[window]\nvolume = 40\n");
}

// --set: the schema's checks, for this run only.
TEST(set_setting, TakesWhatTheFileWouldTake) {
  const struct {
    const char* assignment;
    const char* error;  // nothing: taken
  } cases[] = {
      {"sound.volume=40", nullptr},
      {"window.scale = integer", nullptr},
      {"keys.mute=F9", nullptr},
      {"window.x=5", nullptr},
      {"sound.volume=250", "--set sound.volume=250: not a number from 0 to 100"},
      {"reading.resume=false", "--set reading.resume=false: the setting resume is in [issue]"},
      {"sound.loud=1", "--set sound.loud=1: no such setting"},
      {"keys.paste=F5", "--set keys.paste=F5: no such setting"},
      {"volume=40", "--set volume=40: not SECTION.KEY=VALUE"},
      {"sound.volume", "--set sound.volume: not SECTION.KEY=VALUE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.assignment);
    Settings s;
    EXPECT_EQ(set_setting(c.assignment, s),
              c.error ? std::optional<std::string>(c.error) : std::nullopt);
  }
  const Settings kept = parse_settings("[window]\nx = 1\ny = 2\n[sound]\nvolume = 70\n");
  Settings run = kept;
  const std::vector<std::string> set = {"sound.volume=40", "window.y=9", "keys.mute=F9",
                                        "window.display=DP-1"};
  for (const std::string& a : set) {
    ASSERT_EQ(set_setting(a, run), std::nullopt);
  }
  EXPECT_EQ(run.volume, 40);
  EXPECT_EQ(run.window.y, 9);
  EXPECT_EQ(run.window.display, "DP-1");
  Settings now = run;
  now.window.width = 900;  // changed during the run: kept
  Settings expected = kept;
  expected.window.width = 900;
  EXPECT_EQ(without_set_settings(now, kept, set), expected);
}

TEST(Settings, BadLinesAndValuesKeepTheDefaults) {
  std::vector<std::string> warnings;
  const Settings s = parse_settings(
      "garbage\n[window]\nwidth = wide\nheight=700\r\nx = 5\nfullscreen = maybe\nscale = blurry\n"
      "[sound]\nvolume = 300\nmute = yes\nbuffer = 100\nunknown = 1\n[other]\nvolume = 5\n",
      &warnings);
  EXPECT_EQ(s.window.width, 0);
  EXPECT_EQ(s.window.height, 700);
  EXPECT_FALSE(s.window.has_position) << "x without y";
  EXPECT_FALSE(s.window.fullscreen);
  EXPECT_EQ(s.scale, hosts::ScaleMode::kSharp);
  EXPECT_EQ(s.volume, 100);
  EXPECT_TRUE(s.mute);
  EXPECT_EQ(s.buffer, 0);
  // One warning each, naming the line, the key and the value; unknown keys and sections
  // are nobody's fault, but a known key under an unknown section is said.
  const std::vector<std::string> expected = {
      "line 1: \"garbage\" is neither key = value nor [section]; ignored",
      "line 3: width = wide: not a number from 0 to 16384; ignored",
      "line 6: fullscreen = maybe: not true or false; ignored",
      "line 7: scale = blurry: not sharp, integer or nearest; ignored",
      "line 9: volume = 300: not a number from 0 to 100; ignored",
      "line 11: buffer = 100: not 0, or a number from 256 to 16384; ignored",
      "line 14: volume belongs in [sound], not [other]; ignored",
      "line 5: x without y: the system places the window",
  };
  EXPECT_EQ(warnings, expected);
}

TEST(Settings, CommentsAndTheKeysSection) {
  std::vector<std::string> warnings;
  const Settings s = parse_settings(
      "; old style\n  # indented\n[sound]   # the speaker\nvolume = 40   # quiet\n"
      "[window]\ndisplay = DP #2\n"
      "[keys]\nmute = F9, Keypad #\r\nscreenshot = #  # the hash key\nlouder =\n",
      &warnings);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  EXPECT_EQ(s.volume, 40);
  EXPECT_EQ(s.window.display, "DP #2") << "a # inside a value is part of it";
  const std::map<std::string, std::string> keys = {
      {"mute", "F9, Keypad #"}, {"screenshot", "#"}, {"louder", ""}};
  EXPECT_EQ(s.keys, keys);
}

// A rewrite touches only the lines of settings that changed: the user's comments, unknown
// keys and sections, order, spacing and [keys] stay; settings the file lacked go to the
// end of their section, sections it lacked to the end of the file.
TEST(Settings, ARewriteKeepsWhatTheUserWrote) {
  const std::string text =
      "# my notes\n"
      "[window]\n"
      "width = 800     # wide enough\n"
      "height = 600\n"
      "future_key = kept\n"
      "# next: sound\n"
      "\n"
      "[mine]\n"
      "anything = at all\n"
      "[sound]\r\n"
      "volume =  250\r\n"
      "mute = false\r\n"
      "[keys]\n"
      "mute = F9\n"
      "display = x";  // no line end
  const Settings was = parse_settings(text);
  Settings now = was;
  now.window.width = 1280;
  now.window.has_position = true;
  now.window.x = 10;
  now.window.y = -20;
  now.mute = true;
  now.programs = ProgramsSetting::kNever;
  EXPECT_EQ(update_settings(text, was, now),
            "# my notes\n"
            "[window]\n"
            "width = 1280    # wide enough\n"
            "height = 600\n"
            "future_key = kept\n"
            "x = 10\n"
            "y = -20\n"
            "# next: sound\n"
            "\n"
            "[mine]\n"
            "anything = at all\n"
            "[sound]\r\n"
            "volume =  250\r\n"
            "mute = true\r\n"
            "[keys]\n"
            "mute = F9\n"
            "display = x\n"
            "[issue]\n"
            "programs = never\n");
  // A place given up again takes its lines away.
  const std::string placed = "[window]\nx = 1\nkeep = 1\ny = 2\n";
  Settings unplaced = parse_settings(placed);
  unplaced.window.has_position = false;
  EXPECT_EQ(update_settings(placed, parse_settings(placed), unplaced), "[window]\nkeep = 1\n");
}

TEST(Settings, WrittenOnlyWhenChanged) {
  vxtest::TempDir dir;
  const auto path = dir.path() / "conf" / "vellaxo" / "vellaxo.conf";
  std::string error;
  const SettingsFile loaded = load_settings(path);  // missing: the defaults, no word
  EXPECT_EQ(loaded.settings, Settings{});
  EXPECT_TRUE(loaded.usable);
  EXPECT_TRUE(loaded.warnings.empty());
  ASSERT_TRUE(save_settings(path, loaded.settings, loaded, &error));
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing changed, nothing written";
  Settings changed = loaded.settings;
  changed.volume = 60;
  ASSERT_TRUE(save_settings(path, changed, loaded, &error)) << error;
  const SettingsFile again = load_settings(path);
  EXPECT_EQ(again.settings, changed);
  // No temporary file is left beside it.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(path.parent_path())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
  // The next change keeps the user's lines; a file's bad value is said with its name.
  {
    std::ofstream edit(path, std::ios::app);
    edit << "[window]\n# mine\nscale = blurry\n";
  }
  const SettingsFile edited = load_settings(path);
  ASSERT_EQ(edited.warnings.size(), 1u);
  EXPECT_EQ(edited.warnings[0], path.string() +
                                    ": line 32: scale = blurry: not sharp, "
                                    "integer or nearest; ignored");
  changed.volume = 70;
  ASSERT_TRUE(save_settings(path, changed, edited, &error)) << error;
  std::ifstream in(path);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("volume = 70           # 0 to 100 percent"), std::string::npos) << text;
  EXPECT_NE(text.find("[window]\n# mine\nscale = blurry\n"), std::string::npos) << text;
}

// A settings path that holds no settings file (a FIFO that would hold the start, a device
// without end, a folder, one far too large, one that cannot be read) gives the defaults
// with one warning and is never written; sizes and places are kept in range.
TEST(Settings, ASettingsPathThatHoldsNoFileIsLeftAlone) {
  vxtest::TempDir dir;
  ASSERT_EQ(::mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.path() / "zero");
  std::filesystem::create_directory(dir.path() / "folder");
  dir.write("huge", std::vector<uint8_t>(100 * 1024, '#'));
  dir.write("locked", std::vector<uint8_t>{'#'});
  ::chmod((dir.path() / "locked").c_str(), 0);
  std::vector<const char*> names = {"fifo", "zero", "folder", "huge"};
  if (::geteuid() != 0) {
    names.push_back("locked");  // root reads it all the same
  }
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const auto path = dir.path() / name;
    const SettingsFile loaded = load_settings(path);
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_FALSE(loaded.usable);
    ASSERT_EQ(loaded.warnings.size(), 1u);
    EXPECT_EQ(loaded.warnings[0].rfind(path.string() + ": ", 0), 0u) << loaded.warnings[0];
    Settings changed = loaded.settings;
    changed.volume = 5;
    std::string error;
    EXPECT_TRUE(save_settings(path, changed, loaded, &error));
  }
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "folder"));
  EXPECT_TRUE(std::filesystem::is_fifo(dir.path() / "fifo"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "zero"));
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "huge"), 100u * 1024);
  const Settings s = parse_settings(
      "[window]\nwidth = 100000\nheight = 90000\nx = 70000\ny = -70000\n[issue]\n"
      "programs = always\n");
  EXPECT_EQ(s.window.width, 0) << "out of range: the default";
  EXPECT_EQ(s.window.height, 0);
  EXPECT_FALSE(s.window.has_position);
  EXPECT_EQ(s.programs, ProgramsSetting::kAlways);
}

// A vellaxo.conf beside the program makes the reader portable: its settings and its state
// beside it, none of the XDG folders; --config names another settings file in every case.
TEST(settings_place, PortableBesideTheProgramElseXdg) {
  vxtest::TempDir dir;
  fs::create_directories(dir.path() / "stick");
  dir.write("stick/vellaxo.conf", {});
  fs::create_directories(dir.path() / "installed");
  ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
  const struct {
    const char* folder;
    std::optional<fs::path> config;
    fs::path settings;
    fs::path state;
    bool portable;
  } cases[] = {
      {"stick", std::nullopt, dir.path() / "stick/vellaxo.conf", dir.path() / "stick/vellaxo-state",
       true},
      {"installed", std::nullopt, dir.path() / "config/vellaxo/vellaxo.conf",
       dir.path() / "state/vellaxo", false},
      {"", std::nullopt, dir.path() / "config/vellaxo/vellaxo.conf", dir.path() / "state/vellaxo",
       false},
      {"stick", dir.path() / "mine.conf", dir.path() / "mine.conf",
       dir.path() / "stick/vellaxo-state", true},
      {"installed", dir.path() / "mine.conf", dir.path() / "mine.conf",
       dir.path() / "state/vellaxo", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + (c.config ? " --config" : ""));
    const fs::path folder = *c.folder ? dir.path() / c.folder : fs::path();
    const SettingsPlace place = settings_place(folder, c.config);
    EXPECT_EQ(place.settings, c.settings);
    EXPECT_EQ(place.state, c.state);
    EXPECT_EQ(place.portable, c.portable);
  }
  ::unsetenv("XDG_CONFIG_HOME");
  ::unsetenv("XDG_STATE_HOME");
}

// A Vx.Cfg with a second name (a hard link to a file elsewhere) is never written in place:
// its answers are carried into the state folder, and the file it shares stays as it was.
TEST(ConfigFallback, AHardLinkedFileIsNotWrittenInPlace) {
  vxtest::TempDir dir;
  vxtest::TempDir outside;
  vxtest::TempDir state;
  outside.write("victim", {2, 1, 50});
  std::filesystem::create_hard_link(outside.path() / "victim", dir.path() / "Vx.Cfg");
  ::setenv("XDG_STATE_HOME", state.path().c_str(), 1);
  const auto elsewhere = config_fallback(dir.path(), "Vx#4.exe", "Vx.Cfg");
  ::unsetenv("XDG_STATE_HOME");
  ASSERT_TRUE(elsewhere.has_value());
  EXPECT_EQ(elsewhere->parent_path(), state.path() / "vellaxo");
  std::ifstream copy(*elsewhere, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(copy)), {});
  EXPECT_EQ(bytes, std::string("\x02\x01\x32"));
  EXPECT_EQ(outside.read("victim"), (std::vector<uint8_t>{2, 1, 50}));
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
  // The folder's name and the path's key hash (FNV-1a): the name the file was kept under
  // before stays its name.
  EXPECT_EQ(a, "cdrom-f7ed511bcefe1454.cfg");
  EXPECT_EQ(a, config_fallback_name("/media/cdrom/Vx#4.exe"));
  EXPECT_NE(a, config_fallback_name("/media/cdrom1/../cdrom/Vx#4.exe"));
  EXPECT_NE(a, config_fallback_name("/mnt/cdrom/Vx#4.exe")) << "same folder name, other path";
  const std::string odd = config_fallback_name("/x/../.hidden dir;rm -rf/VX#4.EXE");
  EXPECT_EQ(odd.find('/'), std::string::npos);
  EXPECT_EQ(odd.find(' '), std::string::npos);
  EXPECT_NE(odd.front(), '.');
}

}  // namespace
}  // namespace desktop
