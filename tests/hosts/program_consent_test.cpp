// The user's word before a program runs: the `programs` setting and the answers kept per
// issue (ProgramConsent), and the question itself as keys and the pointer work it and as it
// is drawn (ConsentDialog).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "hosts/consent_dialog.h"
#include "hosts/program_consent.h"
#include "platform/text/vga_text_font.h"
#include "support/test_machine.h"

namespace hosts {
namespace {

namespace fs = std::filesystem;

struct Issue {
  Issue() { dir.write("Vx#4.exe", {'M', 'Z', 1, 2, 3}); }
  ProgramIssue issue() const { return {dir.path(), dir.path() / "Vx#4.exe"}; }
  vxtest::TempDir dir;
};

TEST(ProgramConsent, TheSettingDecidesBeforeAnyKeptAnswer) {
  vxtest::TempDir state;
  const Issue a;
  for (const auto& [setting, expected] :
       {std::pair{ProgramsSetting::kNever, std::optional<bool>(false)},
        std::pair{ProgramsSetting::kAlways, std::optional<bool>(true)},
        std::pair{ProgramsSetting::kAsk, std::optional<bool>()}}) {
    SCOPED_TRACE(std::string(programs_setting_name(setting)));
    ProgramConsent consent(setting, state.path() / "programs");
    EXPECT_EQ(consent.decided(a.issue()), expected);
  }
  EXPECT_EQ(parse_programs_setting("always"), ProgramsSetting::kAlways);
  EXPECT_EQ(parse_programs_setting("yes"), std::nullopt);
}

// An answer kept for one issue holds for it in later runs, not for another issue, nor for
// other bytes put in the same folder; one not to be kept is asked again.
TEST(ProgramConsent, AKeptAnswerHoldsForItsIssueOnly) {
  vxtest::TempDir state;
  const fs::path file = state.path() / "vellaxo" / "programs";
  const Issue a;
  const Issue b;
  {
    ProgramConsent consent(ProgramsSetting::kAsk, file);
    std::string error;
    EXPECT_TRUE(consent.note(a.issue(), {true, false}, &error));
    EXPECT_EQ(consent.decided(a.issue()), std::nullopt);
    EXPECT_TRUE(consent.note(a.issue(), {true, true}, &error)) << error;
    EXPECT_TRUE(consent.note(b.issue(), {false, true}, &error)) << error;
  }
  ProgramConsent later(ProgramsSetting::kAsk, file);
  EXPECT_EQ(later.decided(a.issue()), true);
  EXPECT_EQ(later.decided(b.issue()), false);
  a.dir.write("Vx#4.exe", {'M', 'Z', 9});  // another issue unpacked at the same place
  EXPECT_EQ(later.decided(a.issue()), std::nullopt);
  // Without a state file the answer holds for the run.
  ProgramConsent nowhere(ProgramsSetting::kAsk, std::nullopt);
  std::string error;
  EXPECT_TRUE(nowhere.note(b.issue(), {true, true}, &error));
  EXPECT_EQ(nowhere.decided(b.issue()), true);
}

TEST(ProgramConsent, AStateFileThatIsNoFileIsNoAnswer) {
  vxtest::TempDir state;
  const Issue a;
  ASSERT_EQ(::mkfifo((state.path() / "programs").c_str(), 0600), 0);
  ProgramConsent consent(ProgramsSetting::kAsk, state.path() / "programs");
  EXPECT_EQ(consent.decided(a.issue()), std::nullopt);  // and did not wait on the FIFO
}

ProgramQuestion question(bool fenced = true) {
  return {"GAME\\RUN ME.EXE", "/home/someone/issues/vellaxo-4", fenced};
}

struct DialogCase {
  const char* name;
  std::vector<DialogKey> keys;
  std::optional<ProgramAnswer> answer;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << c.name;
}

class ConsentDialogKeys : public testing::TestWithParam<DialogCase> {};

TEST_P(ConsentDialogKeys, CancelIsTheDefault) {
  ConsentDialog dialog(question(), platform::vga_text_font(), 640, 480);
  for (const DialogKey key : GetParam().keys) {
    dialog.key(key);
  }
  const auto& want = GetParam().answer;
  ASSERT_EQ(dialog.answer().has_value(), want.has_value());
  if (want) {
    EXPECT_EQ(dialog.answer()->run, want->run);
    EXPECT_EQ(dialog.answer()->remember, want->remember);
  }
}

using K = DialogKey;
INSTANTIATE_TEST_SUITE_P(
    Keys, ConsentDialogKeys,
    testing::Values(
        DialogCase{"enter_at_once_cancels", {K::kEnter}, ProgramAnswer{false, false}},
        DialogCase{"space_at_once_cancels", {K::kSpace}, ProgramAnswer{false, false}},
        DialogCase{"escape_cancels", {K::kTab, K::kEscape}, ProgramAnswer{false, false}},
        DialogCase{"tab_then_enter_runs", {K::kTab, K::kEnter}, ProgramAnswer{true, false}},
        DialogCase{"right_then_enter_runs", {K::kRight, K::kEnter}, ProgramAnswer{true, false}},
        DialogCase{"right_left_enter_cancels",
                   {K::kRight, K::kLeft, K::kEnter},
                   ProgramAnswer{false, false}},
        DialogCase{"tick_then_run",
                   {K::kBackTab, K::kSpace, K::kRight, K::kEnter},
                   ProgramAnswer{true, true}},
        DialogCase{"tick_twice_then_cancel",
                   {K::kTab, K::kTab, K::kSpace, K::kEnter, K::kTab, K::kEnter},
                   ProgramAnswer{false, false}},
        DialogCase{"moving_only_answers_nothing", {K::kTab, K::kTab, K::kLeft}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A button acts when pressed and released over it; a press that leaves it does nothing.
TEST(ConsentDialog, ThePointerActsAsButtonsDo) {
  ConsentDialog dialog(question(), platform::vga_text_font(), 640, 480);
  const auto middle = [&](ConsentDialog::Part part) {
    const ConsentDialog::Rect r = dialog.rect_of(part);
    return std::pair{r.x + r.w / 2, r.y + r.h / 2};
  };
  const auto [run_x, run_y] = middle(ConsentDialog::Part::kRun);
  const auto [tick_x, tick_y] = middle(ConsentDialog::Part::kRemember);
  dialog.pointer(run_x, run_y, true);
  dialog.pointer(5, 5, false);  // let go elsewhere
  EXPECT_FALSE(dialog.answer());
  dialog.pointer(tick_x, tick_y, true);
  dialog.pointer(tick_x, tick_y, false);
  EXPECT_TRUE(dialog.remember());
  dialog.pointer(run_x, run_y, true);
  dialog.pointer(run_x, run_y, false);
  ASSERT_TRUE(dialog.answer());
  EXPECT_TRUE(dialog.answer()->run);
  EXPECT_TRUE(dialog.answer()->remember);
}

// The box names the program and the folder, says whether the program is fenced, and is
// drawn over the middle of the screen, which shows around it as it was.
TEST(ConsentDialog, NamesTheProgramAndTheFolderOverTheScreen) {
  for (const bool fenced : {true, false}) {
    SCOPED_TRACE(fenced ? "fenced" : "not fenced");
    ConsentDialog dialog(question(fenced), platform::vga_text_font(), 640, 480);
    std::string text;
    for (const std::string& line : dialog.lines()) {
      text += line + "\n";
    }
    EXPECT_NE(text.find("GAME\\RUN ME.EXE"), std::string::npos) << text;
    EXPECT_NE(text.find("/home/someone/issues/vellaxo-4"), std::string::npos) << text;
    EXPECT_EQ(text.find("not fenced") == std::string::npos, fenced) << text;
    std::vector<uint32_t> pixels(640 * 480, 0x123456);
    dialog.draw(pixels);
    EXPECT_EQ(pixels[0], 0x123456u);
    EXPECT_EQ(pixels[640 * 479 + 639], 0x123456u);
    EXPECT_NE(pixels[640 * 240 + 320], 0x123456u);
  }
}

// Names from an issue are shown as characters of the font, never as control codes, and a
// folder too long for the box loses its middle.
TEST(ConsentDialog, HostileNamesAreShownAsPlainCharacters) {
  ProgramQuestion q{std::string("A\x1b[2J\x07\xe9.EXE"), "/" + std::string(200, 'd') + "/end",
                    true};
  ConsentDialog dialog(q, platform::vga_text_font(), 640, 480);
  for (const std::string& line : dialog.lines()) {
    EXPECT_LE(line.size(), 72u) << line;
    for (const char c : line) {
      EXPECT_GE(static_cast<uint8_t>(c), 0x20) << line;
    }
  }
  const std::string& folder = dialog.lines()[3];
  EXPECT_NE(folder.find("..."), std::string::npos) << folder;
  EXPECT_EQ(folder.substr(folder.size() - 4), "/end") << folder;
}

}  // namespace
}  // namespace hosts
