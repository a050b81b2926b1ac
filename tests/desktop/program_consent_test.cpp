// The user's word before a program runs: the `programs` setting and the answers kept per
// issue (ProgramConsent), and the question itself as keys and the pointer work it and as it
// is drawn (ConsentDialog).

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "codepage/codepage.h"
#include "desktop/consent_dialog.h"
#include "desktop/program_consent.h"
#include "hosts/text/vga_text_font.h"
#include "support/test_machine.h"

namespace desktop {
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

// A kept answer covers the program bytes it was given for: another program put in its
// place, the container unchanged, is asked about again.
TEST(ProgramConsent, AKeptAnswerHoldsForItsProgramBytesOnly) {
  vxtest::TempDir state;
  const Issue a;
  const auto program = [&](const std::string& bytes) {
    a.dir.write("P", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return ::open((a.dir.path() / "P").c_str(), O_RDONLY | O_CLOEXEC);
  };
  const int first = program("#!/bin/sh\nexit 0\n");
  ProgramConsent consent(ProgramsSetting::kAsk, state.path() / "programs");
  std::string error;
  EXPECT_TRUE(consent.note({a.dir.path(), a.dir.path() / "Vx#4.exe", first}, {true, true}, &error));
  EXPECT_EQ(consent.decided({a.dir.path(), a.dir.path() / "Vx#4.exe", first}), true);
  const int second = program("#!/bin/sh\ncat ~/.ssh/id_rsa\n");
  EXPECT_EQ(consent.decided({a.dir.path(), a.dir.path() / "Vx#4.exe", second}), std::nullopt);
  ::close(first);
  ::close(second);
}

// What the question says of the folder: the issue alone, other files beside it, or the home
// folder; what it cannot look at counts as other files.
TEST(ProgramConsent, TheFolderIsTheIssuesOrNot) {
  struct Case {
    const char* name;
    std::vector<const char*> files;  // "NAME" files, "NAME/" folders, "NAME@" links
    hosts::FolderKind kind;
  };
  const Case cases[] = {
      {"the demo's own",
       {"HELLO", "vx.cfg", "HELLO.RAN", "GAME/", "GAME/RUN.EXE"},
       hosts::FolderKind::kIssueOnly},
      {"a user's document", {"HELLO", "tax-return.pdf"}, hosts::FolderKind::kOtherFiles},
      {"a hidden folder", {".ssh/", ".ssh/ID_RSA"}, hosts::FolderKind::kOtherFiles},
      {"a link", {"HELLO@"}, hosts::FolderKind::kOtherFiles},
      {"too deep", {"A/", "A/B/", "A/B/C/", "A/B/C/D"}, hosts::FolderKind::kOtherFiles},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Issue issue;
    for (const std::string f : c.files) {
      const fs::path at = issue.dir.path() / f.substr(0, f.size() - 1);
      if (f.back() == '/') {
        fs::create_directory(at);
      } else if (f.back() == '@') {
        fs::create_symlink("/etc/passwd", at);
      } else {
        issue.dir.write(f, {1});
      }
    }
    EXPECT_EQ(classify_issue_folder(issue.dir.path(), issue.dir.path() / "Vx#4.exe", "/nowhere"),
              c.kind);
  }
  const Issue home;
  EXPECT_EQ(classify_issue_folder(home.dir.path(), home.dir.path() / "Vx#4.exe", home.dir.path()),
            hosts::FolderKind::kHome);
  EXPECT_EQ(classify_issue_folder(home.dir.path().parent_path(), home.dir.path() / "Vx#4.exe",
                                  home.dir.path()),
            hosts::FolderKind::kHome);
}

TEST(ProgramConsent, AStateFileThatIsNoFileIsNoAnswer) {
  vxtest::TempDir state;
  const Issue a;
  ASSERT_EQ(::mkfifo((state.path() / "programs").c_str(), 0600), 0);
  ProgramConsent consent(ProgramsSetting::kAsk, state.path() / "programs");
  EXPECT_EQ(consent.decided(a.issue()), std::nullopt);  // and did not wait on the FIFO
}

hosts::ProgramQuestion question(bool fenced = true) {
  return {"GAME\\RUN ME.EXE", "/home/someone/issues/vellaxo-4", fenced};
}

struct DialogCase {
  const char* name;
  std::vector<DialogKey> keys;
  std::optional<ProgramAnswer> answer;
  bool remember = false;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
  *os << c.name;
}

// Shown at time 0; pointer far from every part.
constexpr uint64_t kLater = ConsentDialog::kSettleMs + 100;
ConsentDialog shown_dialog(int pointer_x = 0, int pointer_y = 0) {
  ConsentDialog dialog(question(), hosts::vga_text_font(), 640, 480, pointer_x, pointer_y);
  dialog.shown(0);
  return dialog;
}

class ConsentDialogKeys : public testing::TestWithParam<DialogCase> {};

TEST_P(ConsentDialogKeys, OnlyEnterOnRunRuns) {
  ConsentDialog dialog = shown_dialog();
  for (const DialogKey key : GetParam().keys) {
    dialog.key(key, kLater);
  }
  const auto& want = GetParam().answer;
  ASSERT_EQ(dialog.answer().has_value(), want.has_value());
  if (want) {
    EXPECT_EQ(dialog.answer()->run, want->run);
    EXPECT_EQ(dialog.answer()->remember, want->remember);
  } else {
    EXPECT_EQ(dialog.remember(), GetParam().remember);
  }
}

using K = DialogKey;
INSTANTIATE_TEST_SUITE_P(
    Keys, ConsentDialogKeys,
    testing::Values(
        DialogCase{"enter_at_once_cancels", {K::kEnter}, ProgramAnswer{false, false}},
        DialogCase{"space_at_once_only_ticks", {K::kSpace}, std::nullopt, true},
        // The way the manual's keys were once misread: Tab to Run, then Space.
        DialogCase{"tab_then_space_only_ticks", {K::kTab, K::kSpace}, std::nullopt, true},
        DialogCase{"escape_cancels", {K::kTab, K::kEscape}, ProgramAnswer{false, false}},
        DialogCase{"tab_then_enter_runs", {K::kTab, K::kEnter}, ProgramAnswer{true, false}},
        DialogCase{"right_then_enter_runs", {K::kRight, K::kEnter}, ProgramAnswer{true, false}},
        DialogCase{"right_left_enter_cancels",
                   {K::kRight, K::kLeft, K::kEnter},
                   ProgramAnswer{false, false}},
        DialogCase{"tick_then_run", {K::kSpace, K::kRight, K::kEnter}, ProgramAnswer{true, true}},
        DialogCase{"enter_on_the_box_ticks_it",
                   {K::kBackTab, K::kEnter, K::kLeft, K::kEnter},
                   ProgramAnswer{false, true}},
        DialogCase{"tick_twice_then_cancel",
                   {K::kSpace, K::kSpace, K::kEnter},
                   ProgramAnswer{false, false}},
        DialogCase{"moving_only_answers_nothing", {K::kTab, K::kTab, K::kLeft}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

std::pair<int, int> middle(const ConsentDialog& dialog, ConsentDialog::Part part) {
  const ConsentDialog::Rect r = dialog.rect_of(part);
  return {r.x + r.w / 2, r.y + r.h / 2};
}

// A button acts when pressed and released over it; a press that leaves it does nothing.
TEST(ConsentDialog, ThePointerActsAsButtonsDo) {
  ConsentDialog dialog = shown_dialog();
  const auto [run_x, run_y] = middle(dialog, ConsentDialog::Part::kRun);
  const auto [tick_x, tick_y] = middle(dialog, ConsentDialog::Part::kRemember);
  dialog.moved(5, 5, kLater);
  dialog.moved(6, 5, kLater);
  dialog.moved(run_x, run_y, kLater);
  dialog.button(run_x, run_y, true, kLater);
  dialog.moved(5, 5, kLater);
  dialog.button(5, 5, false, kLater);  // let go elsewhere
  EXPECT_FALSE(dialog.answer());
  dialog.moved(tick_x, tick_y, kLater);
  dialog.button(tick_x, tick_y, true, kLater);
  dialog.button(tick_x, tick_y, false, kLater);
  EXPECT_TRUE(dialog.remember());
  dialog.moved(run_x, run_y, kLater);
  dialog.button(run_x, run_y, true, kLater);
  dialog.button(run_x, run_y, false, kLater);
  ASSERT_TRUE(dialog.answer());
  EXPECT_TRUE(dialog.answer()->run);
  EXPECT_TRUE(dialog.answer()->remember);
}

// Only a person who has seen the question answers it: input before it was shown and in the
// first moments after is dropped, and Run never stands where the pointer was (the link's
// place).
TEST(ConsentDialog, ADoubleClickOnTheLinkAnswersNothing) {
  const auto [run_x, run_y] = middle(shown_dialog(), ConsentDialog::Part::kRun);
  ConsentDialog dialog(question(), hosts::vga_text_font(), 640, 480, run_x, run_y);
  EXPECT_FALSE(dialog.rect_of(ConsentDialog::Part::kRun).contains(run_x, run_y));
  const auto [new_x, new_y] = middle(dialog, ConsentDialog::Part::kRun);
  dialog.key(DialogKey::kRight, 0);  // before it was shown
  dialog.shown(1000);
  // The double-click, at the link's place and then at Run's, and keys: all too early.
  for (const auto& [x, y] : {std::pair{run_x, run_y}, std::pair{new_x, new_y}}) {
    dialog.moved(x, y, 1000);
    dialog.button(x, y, true, 1000);
    dialog.button(x, y, false, 1100);
  }
  dialog.key(DialogKey::kTab, 1200);
  dialog.key(DialogKey::kEnter, 1300);
  EXPECT_FALSE(dialog.answer());
  EXPECT_EQ(dialog.focus(), ConsentDialog::Part::kCancel);
}

// What the pointer does before a press on Run, which counts only after the pointer was seen
// moving outside Run and then onto it, with the window focused since.
enum class Act : uint8_t { kMove, kPress, kRelease, kFocusLost, kFocusGained, kWindowChanged };
enum class Spot : uint8_t { kAway, kElsewhere, kRun, kCancel };
struct PointerStep {
  Act act;
  Spot at = Spot::kAway;
};
struct PointerCase {
  const char* name;
  std::vector<PointerStep> steps;
  bool runs;
};

void PrintTo(const PointerCase& c, std::ostream* os) {
  *os << c.name;
}

std::pair<int, int> spot(const ConsentDialog& dialog, Spot at) {
  switch (at) {
    case Spot::kAway:
      return {5, 5};
    case Spot::kElsewhere:
      return {40, 30};
    case Spot::kRun:
      return middle(dialog, ConsentDialog::Part::kRun);
    case Spot::kCancel:
      return middle(dialog, ConsentDialog::Part::kCancel);
  }
  return {};
}

void apply(ConsentDialog& dialog, const PointerStep& step, uint64_t at_ms) {
  const auto [x, y] = spot(dialog, step.at);
  switch (step.act) {
    case Act::kMove:
      dialog.moved(x, y, at_ms);
      break;
    case Act::kPress:
    case Act::kRelease:
      dialog.button(x, y, step.act == Act::kPress, at_ms);
      break;
    case Act::kFocusLost:
    case Act::kFocusGained:
      dialog.focus_changed(step.act == Act::kFocusGained);
      break;
    case Act::kWindowChanged:
      dialog.window_changed();
      break;
  }
}

class ConsentDialogPointer : public testing::TestWithParam<PointerCase> {};

TEST_P(ConsentDialogPointer, RunCountsOnlyAfterARealMove) {
  ConsentDialog dialog = shown_dialog();
  for (const PointerStep& step : GetParam().steps) {
    apply(dialog, step, kLater);
  }
  EXPECT_EQ(dialog.answer().has_value() && dialog.answer()->run, GetParam().runs);
}

std::vector<PointerStep> then_click_run(std::vector<PointerStep> steps) {
  steps.push_back({Act::kPress, Spot::kRun});
  steps.push_back({Act::kRelease, Spot::kRun});
  return steps;
}
constexpr PointerStep kMoveAway{Act::kMove, Spot::kAway};
constexpr PointerStep kMoveElsewhere{Act::kMove, Spot::kElsewhere};
constexpr PointerStep kMoveOntoRun{Act::kMove, Spot::kRun};
// One case a line, its steps in order.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pointer, ConsentDialogPointer,
    testing::Values(
        PointerCase{"moved_outside_then_onto_run_runs",
                    then_click_run({kMoveAway, kMoveElsewhere, kMoveOntoRun}), true},
        PointerCase{"focus_back_then_a_move_runs",
                    then_click_run({{Act::kFocusLost}, {Act::kFocusGained}, kMoveAway, kMoveElsewhere, kMoveOntoRun}), true},
        PointerCase{"resting_on_run_runs_nothing",
                    then_click_run({kMoveOntoRun, kMoveOntoRun}), false},
        // The finding: a resting mouse, the focus gone and back, one click.
        PointerCase{"focus_lost_and_back_runs_nothing",
                    then_click_run({{Act::kFocusLost}, {Act::kFocusGained}}), false},
        PointerCase{"focus_change_after_the_move_runs_nothing",
                    then_click_run({kMoveAway, kMoveElsewhere, kMoveOntoRun, {Act::kFocusLost}, {Act::kFocusGained}}), false},
        PointerCase{"window_change_after_the_move_runs_nothing",
                    then_click_run({kMoveAway, kMoveElsewhere, kMoveOntoRun, {Act::kWindowChanged}}), false},
        PointerCase{"window_change_between_press_and_release_runs_nothing",
                    {kMoveAway, kMoveElsewhere, kMoveOntoRun, {Act::kPress, Spot::kRun}, {Act::kWindowChanged}, {Act::kRelease, Spot::kRun}}, false},
        PointerCase{"moves_without_the_focus_run_nothing",
                    then_click_run({{Act::kFocusLost}, kMoveAway, kMoveElsewhere, kMoveOntoRun}), false},
        PointerCase{"clicks_elsewhere_are_no_move",
                    then_click_run({{Act::kPress, Spot::kAway}, {Act::kRelease, Spot::kAway}, {Act::kPress, Spot::kCancel}, {Act::kRelease, Spot::kAway}}), false},
        // The first report after a wait began may be the pointer at rest, told again.
        PointerCase{"one_report_outside_is_no_move",
                    then_click_run({kMoveAway, kMoveOntoRun}), false},
        PointerCase{"a_press_where_no_move_came_runs_nothing",
                    then_click_run({kMoveAway, kMoveElsewhere}), false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The pointer never moving (each report between changes of the focus or the window at one
// place, wherever that is), any run of presses, releases and changes never runs.
TEST(ConsentDialog, APointerThatNeverMovesNeverRuns) {
  std::mt19937 random(41);
  constexpr Spot kSpots[] = {Spot::kAway, Spot::kElsewhere, Spot::kRun, Spot::kCancel};
  for (int run = 0; run < 2000; ++run) {
    ConsentDialog dialog = shown_dialog();
    Spot rest = kSpots[random() % 4];
    for (int i = 0; i < 40 && !dialog.answer(); ++i) {
      const auto act = static_cast<Act>(random() % 6);
      if (act == Act::kFocusLost || act == Act::kFocusGained || act == Act::kWindowChanged) {
        rest = kSpots[random() % 4];  // the same mouse, somewhere else in the frame
      }
      apply(dialog, {act, rest}, kLater);
    }
    ASSERT_FALSE(dialog.answer() && dialog.answer()->run) << "run " << run;
  }
}

// Wherever the pointer is when the question comes, Run is not under it.
TEST(ConsentDialog, RunIsNeverUnderThePointer) {
  for (int y = 0; y < 480; y += 4) {
    for (int x = 0; x < 640; x += 8) {
      ConsentDialog dialog(question(), hosts::vga_text_font(), 640, 480, x, y);
      ASSERT_FALSE(dialog.rect_of(ConsentDialog::Part::kRun).contains(x, y)) << x << "," << y;
    }
  }
}

// The notice of a refused program: drawn in a box near the bottom, the rest as it was.
TEST(ConsentDialog, TheNoticeStandsNearTheBottom) {
  std::vector<uint32_t> pixels(640 * 480, 0x123456);
  draw_notice(pixels, 640, 480, hosts::vga_text_font(), {"Not run.", "Why and how to change it."});
  EXPECT_EQ(pixels[640 * 100 + 320], 0x123456u);
  EXPECT_NE(pixels[640 * 450 + 320], 0x123456u);
}

// The box names the program and the folder, says whether the program is fenced, and is
// drawn over the middle of the screen, which shows around it as it was.
TEST(ConsentDialog, NamesTheProgramAndTheFolderOverTheScreen) {
  for (const bool fenced : {true, false}) {
    SCOPED_TRACE(fenced ? "fenced" : "not fenced");
    ConsentDialog dialog(question(fenced), hosts::vga_text_font(), 640, 480, 0, 0);
    std::string text;
    for (const std::string& line : dialog.lines()) {
      text += line + "\n";
    }
    EXPECT_NE(text.find("GAME\\RUN ME.EXE"), std::string::npos) << text;
    EXPECT_NE(text.find("/home/someone/issues/vellaxo-4"), std::string::npos) << text;
    EXPECT_EQ(text.find("not fenced") == std::string::npos, fenced) << text;
    EXPECT_EQ(text.find("not the issue's"), std::string::npos) << text;
    std::vector<uint32_t> pixels(640 * 480, 0x123456);
    dialog.draw(pixels);
    EXPECT_EQ(pixels[0], 0x123456u);
    EXPECT_EQ(pixels[640 * 479 + 639], 0x123456u);
    EXPECT_NE(pixels[640 * 240 + 320], 0x123456u);
  }
}

// A folder that holds more than the issue is named so, and the fence's narrower view told.
TEST(ConsentDialog, SaysWhenTheFolderHoldsMoreThanTheIssue) {
  for (const hosts::FolderKind kind : {hosts::FolderKind::kOtherFiles, hosts::FolderKind::kHome}) {
    hosts::ProgramQuestion q = question(true);
    q.folder_kind = kind;
    ConsentDialog dialog(q, hosts::vga_text_font(), 640, 480, 0, 0);
    std::string text;
    for (const std::string& line : dialog.lines()) {
      text += line + " ";
    }
    EXPECT_NE(
        text.find(kind == hosts::FolderKind::kHome ? "is your home folder" : "not the issue's"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("only the issue's container and its program files"), std::string::npos)
        << text;
  }
}

// Names from an issue are shown as characters of the font, never as control codes, and a
// folder too long for the box loses its middle.
TEST(ConsentDialog, HostileNamesAreShownAsPlainCharacters) {
  hosts::ProgramQuestion q{std::string("A\x1b[2J\x07\xe9.EXE"),
                           "/" + std::string(200, 'd') + "/end", true};
  ConsentDialog dialog(q, hosts::vga_text_font(), 640, 480, 0, 0);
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
}  // namespace desktop
