#include "config/config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/expected_texts.h"
#include "config/setup_texts.h"
#include "container/container.h"
#include "support/test_engine.h"

namespace {

using vxtest::kDialogText1;
using vxtest::kDialogText2;

// The engine in a temp folder, with its configuration objects.
struct ConfigRig {
  // Runs the setup; returns the exit status when it ended the process.
  std::optional<int> setup() {
    try {
      config.first_run_setup();
    } catch (const platform::ProcessExit& e) {
      return e.status;
    }
    return std::nullopt;
  }
  vxtest::TestEngine t;
  container::Container& container = t.engine.container();
  config::Config& config = t.engine.config();
};

struct DialogCase {
  const char* name;
  std::string keys;  // what the user types, accepted or not
  char device_key;   // the keys the dialog takes and echoes
  char speed_key;
  std::vector<uint8_t> file;
};

const std::vector<DialogCase> kDialogCases = {
    {"no music, slowest", "00", '0', '0', {0, 0, 50}},
    {"no music, fastest", "08", '0', '8', {0, 0, 220}},
    {"LPT1", "15", '1', '5', {0, 1, 160}},
    {"LPT2", "27", '2', '7', {0, 2, 200}},
    {"SoundBlaster takes 40 off", "30", '3', '0', {0, 3, 10}},
    {"SoundBlaster, fastest", "38", '3', '8', {0, 3, 180}},
    {"speaker is accepted though not listed", "44", '4', '4', {0, 4, 140}},
    {"music prompt ignores 5 to 9, letters, Enter, codes below 0 and 0",
     std::string("56789aZ\r\n /\x00\xFF", 14) + "1" + "3",
     '1',
     '3',
     {0, 1, 120}},
    {"speed prompt ignores 9 and letters", "29x 6", '2', '6', {0, 2, 180}},
};

TEST(first_run_setup, AnswersLeaveTheirBytesAndTheExactScreen) {
  for (const DialogCase& c : kDialogCases) {
    SCOPED_TRACE(c.name);
    ConfigRig rig;
    rig.t.host.queue_text_keys(c.keys);
    EXPECT_EQ(rig.setup(), std::nullopt);
    EXPECT_EQ(rig.t.dir.read("Vx.Cfg"), c.file);
    const std::string expected =
        std::string(kDialogText1) + c.device_key + kDialogText2 + c.speed_key;
    EXPECT_EQ(rig.t.host.text(), expected);
    EXPECT_EQ(rig.t.host.text_clears(), 1);
    EXPECT_EQ(rig.t.machine.dos().files().open_handle_count(), 0u);
    EXPECT_EQ(rig.t.host.error_text(), "");
  }
}

// Beside each question the host shows its own line (in the user's language) of the digits
// that answer it; the dialog's own text stays as it is. It goes once both are answered.
TEST(first_run_setup, EachQuestionHasTheHostsLineOfItsDigits) {
  ConfigRig rig;
  rig.t.host.queue_text_keys("38");
  EXPECT_EQ(rig.setup(), std::nullopt);
  using Hint = hosts::HeadlessHost::Hint;
  const size_t after_music = std::string(kDialogText1).size() + 1;
  EXPECT_EQ(rig.t.host.hints(),
            (std::vector<Hint>{{0, std::string(config::kMusicHint.english),
                                std::string(config::kMusicHint.hungarian)},
                               {after_music, std::string(config::kSpeedHint.english),
                                std::string(config::kSpeedHint.hungarian)},
                               {after_music + std::string(kDialogText2).size() + 1, "", ""}}));
  // Each names the digits of its question and fits one line of the text screen.
  for (const auto& [hint, digits] :
       {std::pair{config::kMusicHint, "01234"}, std::pair{config::kSpeedHint, "08"}}) {
    for (const std::string_view line : {hint.english, hint.hungarian}) {
      SCOPED_TRACE(line);
      for (const char* d = digits; *d != 0; ++d) {
        EXPECT_NE(line.find(*d), std::string_view::npos);
      }
      size_t characters = 0;
      for (const char c : line) {
        characters += (static_cast<uint8_t>(c) & 0xC0) != 0x80 ? 1 : 0;
      }
      EXPECT_LE(characters, 80u);
    }
  }
}

TEST(first_run_setup, ExistingFileShowsNothingAndKeepsItsBytes) {
  ConfigRig rig;
  rig.t.dir.write("Vx.Cfg", {2, 1, 90});
  rig.t.host.queue_text_keys("00");
  EXPECT_EQ(rig.setup(), std::nullopt);
  EXPECT_EQ(rig.t.host.text(), "");
  EXPECT_EQ(rig.t.host.text_clears(), 0);
  EXPECT_EQ(rig.t.dir.read("Vx.Cfg"), (std::vector<uint8_t>{2, 1, 90}));
  EXPECT_EQ(rig.t.machine.keyboard().wait_key(), std::optional<uint16_t>('0'));
}

TEST(first_run_setup, ExistingFileIsFoundWhateverItsCase) {
  ConfigRig rig;
  rig.t.dir.write("VX.CFG", {1, 0, 50});
  EXPECT_EQ(rig.setup(), std::nullopt);
  EXPECT_EQ(rig.t.host.text(), "");
  EXPECT_FALSE(std::filesystem::exists(rig.t.dir.path() / "Vx.Cfg"));
}

TEST(first_run_setup, CreateFailurePrintsItsMessageAndEnds) {
  // A current folder that does not exist: the create fails with "path not found", not 80.
  vxtest::TestEngine t({}, "gone");
  t.host.queue_text_keys("00");
  std::optional<int> status;
  try {
    t.engine.config().first_run_setup();
  } catch (const platform::ProcessExit& e) {
    status = e.status;
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t.host.text(), "File create error.");
  EXPECT_EQ(t.host.text_clears(), 0);
}

// A full disk (every write fails), with the new file unnamed or under a temporary name
// until it is complete: "File create error." at once, no file of any name left, status 0.
TEST(first_run_setup, AWriteThatFailsEndsWithTheCreateErrorAndLeavesNoFile) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "temporary name");
    ConfigRig rig;
    rig.t.machine.dos().files().faults().writes_fail = true;
    rig.t.machine.dos().files().faults().no_unnamed_files = !unnamed;
    rig.t.host.queue_text_keys("18");
    EXPECT_EQ(rig.setup(), 0);
    EXPECT_EQ(rig.t.host.text(), "File create error.");
    EXPECT_TRUE(std::filesystem::is_empty(rig.t.dir.path()));
    EXPECT_EQ(rig.t.machine.dos().files().open_handle_count(), 0u);
  }
}

// The file appears only when both answers are in; one that appeared meanwhile is kept.
TEST(first_run_setup, TheFileAppearsWholeAndNeverReplacesOneThatAppearedMeanwhile) {
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed" : "temporary name");
    ConfigRig rig;
    rig.t.machine.dos().files().faults().no_unnamed_files = !unnamed;
    rig.t.host.queue_text_keys("2");  // the second answer never comes
    EXPECT_EQ(rig.setup(), 1);
    EXPECT_TRUE(std::filesystem::is_empty(rig.t.dir.path()));

    ConfigRig racing;
    racing.t.machine.dos().files().faults().no_unnamed_files = !unnamed;
    platform::DosFiles& files = racing.t.machine.dos().files();
    const auto created = files.create_new("Vx.Cfg", 0x20);
    ASSERT_TRUE(created.ok());
    racing.container.file_write_byte(created.value, 0);
    EXPECT_FALSE(std::filesystem::exists(racing.t.dir.path() / "Vx.Cfg"));
    racing.t.dir.write("Vx.Cfg", {1, 2, 90});  // another reader finished first
    EXPECT_EQ(files.close(created.value), 0);
    EXPECT_EQ(racing.t.dir.read("Vx.Cfg"), (std::vector<uint8_t>{1, 2, 90}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(racing.t.dir.path()), {}), 1);
  }
}

struct EarlyEndCase {
  const char* name;
  std::string keys;
  std::string printed;
};

TEST(first_run_setup, InputEndingEarlyRemovesTheFileAndSaysSo) {
  const std::vector<EarlyEndCase> cases = {
      {"no key at all", "", kDialogText1},
      {"only ignored keys", "9x\r", kDialogText1},
      {"one answer", "2", std::string(kDialogText1) + "2" + kDialogText2},
      {"one answer and a 9", "39", std::string(kDialogText1) + "3" + kDialogText2},
  };
  for (const EarlyEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigRig rig;
    rig.t.host.queue_text_keys(c.keys);
    EXPECT_EQ(rig.setup(), 1);
    EXPECT_FALSE(std::filesystem::exists(rig.t.dir.path() / "Vx.Cfg"));
    EXPECT_EQ(rig.t.machine.dos().files().open_handle_count(), 0u);
    EXPECT_EQ(rig.t.host.text(), c.printed);
    EXPECT_NE(rig.t.host.error_text().find("input ended"), std::string::npos);
    EXPECT_NE(rig.t.host.error_text().find("Vx.Cfg was not written"), std::string::npos);
  }
}

TEST(read_digit, KeysFromTheBiosQueueComeFirstAndScanCodesDoNotCount) {
  ConfigRig rig;
  // A key with a scan code but character 0, then one whose scan code looks like a digit.
  rig.t.machine.keyboard().host_key(0x48, 0x00);
  rig.t.machine.keyboard().host_key(0x32, 'q');
  rig.t.machine.keyboard().host_key(0x04, '3');
  rig.t.host.queue_text_keys("1");
  EXPECT_EQ(rig.config.read_digit(4), 3);
  EXPECT_EQ(rig.config.read_digit(4), 1);
  EXPECT_EQ(rig.t.host.text(), "31");
}

struct SettingsCase {
  const char* name;
  std::optional<std::vector<uint8_t>> file;  // nothing: no file at all
  bool opened;
  uint8_t scheme, device, speed;
};

TEST(open_settings, ReadsThreeBytesAndKeepsTheFileOpen) {
  const std::vector<SettingsCase> cases = {
      {"a full file", std::vector<uint8_t>{2, 3, 120}, true, 2, 3, 120},
      {"longer than three bytes", std::vector<uint8_t>{1, 4, 220, 9, 9}, true, 1, 4, 220},
      {"out of range values are not checked", std::vector<uint8_t>{7, 9, 255}, true, 7, 9, 255},
      // A short file gives its values but no handle: nothing is written into it.
      {"two bytes", std::vector<uint8_t>{2, 1}, false, 2, 1, 0},
      {"one byte", std::vector<uint8_t>{2}, false, 2, 0, 0},
      {"empty", std::vector<uint8_t>{}, false, 0, 0, 0},
      {"missing", std::nullopt, false, 0, 0, 0},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigRig rig;
    if (c.file) {
      rig.t.dir.write("Vx.Cfg", *c.file);
    }
    const config::Settings s = rig.config.open_settings();
    EXPECT_EQ(s.handle != 0, c.opened);
    EXPECT_EQ(s.scheme_index, c.scheme);
    EXPECT_EQ(s.music_device, c.device);
    EXPECT_EQ(s.speed_value, c.speed);
    EXPECT_EQ(rig.t.machine.dos().files().open_handle_count(), c.opened ? 1u : 0u);
    if (c.opened) {
      // The handle is writable: the ending writes the scheme into byte 0.
      rig.container.file_seek(s.handle, 0);
      rig.container.file_write_byte(s.handle, 1);
      rig.container.file_close(s.handle);
      EXPECT_EQ(rig.t.dir.read("Vx.Cfg").at(0), 1);
    }
  }
}

// A link in the file's place, to a file outside or to nowhere, is never written through: it
// counts as a file that cannot be opened for reading and writing, and the setup, which
// finds a name taken, creates nothing.
TEST(open_settings, ALinkIsNoConfigurationFile) {
  vxtest::TempDir outside;
  outside.write("victim", {2, 1, 50});
  for (const std::filesystem::path& target : {outside.path() / "victim", outside.path() / "none"}) {
    SCOPED_TRACE(target);
    ConfigRig rig;
    std::filesystem::create_symlink(target, rig.t.dir.path() / "Vx.Cfg");
    rig.t.host.queue_text_keys("18");
    EXPECT_EQ(rig.setup(), std::nullopt);
    EXPECT_EQ(rig.t.host.text(), "");
    const config::Settings s = rig.config.open_settings();
    EXPECT_EQ(s.handle, 0);
    EXPECT_EQ(s.music_device, 0);
    EXPECT_EQ(outside.read("victim"), (std::vector<uint8_t>{2, 1, 50}));
    EXPECT_FALSE(std::filesystem::exists(outside.path() / "none"));
  }
}

TEST(open_settings, AFileThatCannotBeOpenedForWritingGivesNoHandle) {
  // A folder in the file's place cannot be opened for reading and writing, even by root.
  ConfigRig rig;
  std::filesystem::create_directory(rig.t.dir.path() / "Vx.Cfg");
  const config::Settings s = rig.config.open_settings();
  EXPECT_EQ(s.handle, 0);
  EXPECT_EQ(s.scheme_index, 0);
  EXPECT_EQ(s.music_device, 0);
  EXPECT_EQ(s.speed_value, 0);
}

}  // namespace
