// What each key does: the table of actions, the [keys] section that moves its movable rows,
// and the SDL key names and layouts they are read by.

#include "desktop/key_bindings.h"

#include <SDL_keyboard.h>
#include <SDL_stdinc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "desktop/keys_help.h"
#include "desktop/sdl/sdl_keys.h"
#include "support/source_file.h"

namespace desktop {
namespace {

const SdlKeyNames kNames;

KeyBindings bindings(const std::map<std::string, std::string>& keys = {},
                     std::vector<std::string>* warnings = nullptr) {
  return KeyBindings(keys, kNames, warnings);
}

KeyPress press(SDL_Keycode key, bool shift = false, bool ctrl = false, bool alt = false) {
  return {key, shift, ctrl, alt, false};
}

TEST(KeyBindings, EveryRowOfTheTableByItsKeysAndModifiers) {
  const KeyBindings keys = bindings();
  const struct {
    const char* name;
    KeyPress key;
    std::vector<Action> actions;
  } cases[] = {
      {"M", press(SDLK_m), {Action::kMute}},
      {"Shift+M: Shift alone changes nothing", press(SDLK_m, true), {Action::kMute}},
      {"Ctrl+M is no M", press(SDLK_m, false, true), {}},
      {"+", press(SDLK_PLUS), {Action::kLouder}},
      {"= with Shift: + on a US keyboard", press(SDLK_EQUALS, true), {Action::kLouder}},
      {"Keypad +", press(SDLK_KP_PLUS), {Action::kLouder}},
      {"-", press(SDLK_MINUS), {Action::kSofter}},
      {"Keypad -", press(SDLK_KP_MINUS), {Action::kSofter}},
      {"F11", press(SDLK_F11), {Action::kFullscreen}},
      {"Alt+Enter", press(SDLK_RETURN, false, false, true), {Action::kFullscreen}},
      {"Alt+Keypad Enter", press(SDLK_KP_ENTER, false, false, true), {Action::kFullscreen}},
      {"F12", press(SDLK_F12), {Action::kScreenshot}},
      {"O", press(SDLK_o), {Action::kShelf}},
      {"F1", press(SDLK_F1), {Action::kKeysHelp}},
      {"Enter: on a picture, or on a focused link",
       press(SDLK_RETURN),
       {Action::kGoOn, Action::kFollowLink}},
      {"Space", press(SDLK_SPACE), {Action::kNextPage, Action::kGoOn}},
      {"Esc", press(SDLK_ESCAPE), {Action::kQuit, Action::kGoOn}},
      {"Tab", press(SDLK_TAB), {Action::kFocus}},
      {"Shift+Tab", press(SDLK_TAB, true), {Action::kFocus}},
      {"Ctrl+C", press(SDLK_c, false, true), {Action::kCopyPage}},
      {"Ctrl+Shift+C", press(SDLK_c, true, true), {Action::kCopyArticle}},
      {"Ctrl+Alt+C is neither", press(SDLK_c, false, true, true), {}},
      {"C alone is nothing", press(SDLK_c), {}},
      {"Left Shift: the button", press(SDLK_LSHIFT), {Action::kButton}},
      {"Keypad 8: the pointer", press(SDLK_KP_8), {Action::kMovePointer}},
      {"; is nothing", press(SDLK_SEMICOLON), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keys.actions(c.key), c.actions);
  }
}

// The window's keys as the layouts put them: a key press (its position and SDL's key code) and
// the character it typed, if any, give the action.
TEST(layout_keycode, TheLayoutsOwnMinusAndPlusAreTheVolumeKeys) {
  const KeyBindings keys = bindings();
  const struct {
    const char* layout;
    SDL_Scancode scan;
    SDL_Keycode sym;    // what SDL reports
    const char* typed;  // the text event behind the press, or none
    std::vector<Action> actions;
  } cases[] = {
      {"US -", SDL_SCANCODE_MINUS, SDLK_MINUS, "-", {Action::kSofter}},
      {"US keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "-", {Action::kSofter}},
      {"German - (on the / key)", SDL_SCANCODE_SLASH, SDLK_MINUS, "-", {Action::kSofter}},
      {"French - (the 6 key, unshifted)", SDL_SCANCODE_6, SDLK_6, "-", {Action::kSofter}},
      {"French 6 (the 6 key with Shift)", SDL_SCANCODE_6, SDLK_6, "6", {}},
      {"French & (the 1 key)", SDL_SCANCODE_1, SDLK_1, "&", {}},
      {"French = (a key of its own)", SDL_SCANCODE_EQUALS, SDLK_EQUALS, "=", {Action::kLouder}},
      {"French keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "-", {Action::kSofter}},
      {"a digit key with no text behind it", SDL_SCANCODE_6, SDLK_6, nullptr, {}},
      {"M typed behind a letter key stays the letter's",
       SDL_SCANCODE_M,
       SDLK_m,
       "-",
       {Action::kMute}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    SDL_KeyboardEvent event{};
    event.type = SDL_KEYDOWN;
    event.keysym.scancode = c.scan;
    event.keysym.sym = c.sym;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    if (c.typed != nullptr) {
      SDL_strlcpy(typed.text.text, c.typed, sizeof(typed.text.text));
    }
    EXPECT_EQ(keys.actions(key_press(event, c.typed != nullptr ? &typed : nullptr)), c.actions);
  }
}

TEST(KeyBindings, TheKeysSectionRemapsAndReportsWhatItLeavesOut) {
  std::vector<std::string> warnings;
  const KeyBindings keys = bindings({{"mute", "F9, Space"},
                                     {"screenshot", "PrintScreen, F9, F1, Nonsense"},
                                     {"louder", ","},
                                     {"paste", "F5"}},
                                    &warnings);
  const auto action_of = [&](SDL_Keycode key) { return keys.actions(press(key)); };
  using A = std::vector<Action>;
  EXPECT_EQ(action_of(SDLK_F9), A{Action::kMute});
  EXPECT_EQ(action_of(SDLK_m), A{}) << "M is no longer mute";
  EXPECT_EQ(action_of(SDLK_PRINTSCREEN), A{Action::kScreenshot});
  EXPECT_EQ(action_of(SDLK_F12), A{});
  EXPECT_EQ(action_of(SDLK_COMMA), A{Action::kLouder});
  EXPECT_EQ(action_of(SDLK_MINUS), A{Action::kSofter}) << "softer keeps its defaults";
  EXPECT_EQ(action_of(SDLK_SPACE), (A{Action::kNextPage, Action::kGoOn}));
  EXPECT_EQ(action_of(SDLK_F1), A{Action::kKeysHelp});
  const std::vector<std::string> expected = {
      "[keys] paste = F5: no such action (mute, louder, softer, fullscreen, screenshot, speak, "
      "magnifier, shelf); "
      "left out",
      "[keys] mute = Space: the reader's own key; left out",
      "[keys] screenshot = F9: already mute; left out",
      "[keys] screenshot = F1: the reader's own key; left out",
      "[keys] screenshot = Nonsense: no key of that name; left out",
  };
  EXPECT_EQ(warnings, expected);
}

// F1's box names the keys as the settings bind them now: a remapped action shows its new
// keys, the others their defaults, and the reader's own keys are always there.
TEST(keys_help_lines, ShowTheKeysAsTheyAreBound) {
  const KeyBindings keys = bindings({{"mute", "F9"}, {"screenshot", "PrintScreen"}});
  const std::vector<std::string> lines = keys_help_lines(keys);
  auto line_of = [&](const std::string& what) -> std::string {
    for (const std::string& line : lines) {
      if (line.size() >= what.size() &&
          line.compare(line.size() - what.size(), what.size(), what) == 0) {
        return line;
      }
    }
    return "(none)";
  };
  EXPECT_EQ(line_of("sound off and on"), "F9                            sound off and on");
  EXPECT_EQ(line_of("save the screen as a PNG file").substr(0, 12), "PrintScreen ");
  EXPECT_EQ(line_of("softer").substr(0, 12), "-, Keypad - ");
  EXPECT_EQ(line_of("fullscreen on and off").substr(0, 15), "F11, Alt+Enter ");
  EXPECT_EQ(line_of("next page").substr(0, 24), "PgDn, Space, wheel down ");
  EXPECT_EQ(line_of("these keys").substr(0, 3), "F1 ");
  EXPECT_EQ(line_of("copy the whole article as text").substr(0, 13), "Ctrl+Shift+C ");
  EXPECT_EQ(line_of("the issue shelf: open another issue").substr(0, 2), "O ");
  // Every action is there, and the box fits the screen: the 80 x 30 cells of the 640 x 480
  // frame it is drawn on in every mode, less the border.
  for (const ReaderAction& a : kReaderActions) {
    EXPECT_NE(line_of(std::string(a.words)), "(none)") << a.words;
  }
  EXPECT_LE(lines.size(), 28u);
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), 76u) << line << ": wider than the box fits";
  }
}

using vxtest::source_file;

// The manual's keys table and the man page's KEYS list every action under the keys it has by
// default, README's keys table is the table's rows as F1 words them, and the manual's [keys]
// paragraph names every action the settings move.
TEST(kReaderActions, TheManualsListEveryAction) {
  const std::string readme = source_file("README.md");
  const std::string manual = source_file("docs/reader.md");
  const std::string man = source_file("docs/man/vellaxo.1");
  const std::string keys_paragraph = manual.substr(manual.find("**Keys.**"), 400);
  for (const ReaderAction& a : kReaderActions) {
    const std::string keys = manual_keys(a);
    EXPECT_NE(manual.find("\n| " + keys + " | "), std::string::npos)
        << "docs/reader.md has no row for " << keys;
    const std::string readme_row = "\n| " + keys + " | " + std::string(a.words) + " |\n";
    EXPECT_NE(readme.find(readme_row), std::string::npos) << "README.md has no row" << readme_row;
    std::string man_keys;
    for (const char c : keys) {
      man_keys += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    EXPECT_NE(man.find(".TP\n" + man_keys + "\n"), std::string::npos)
        << "vellaxo.1 has no entry for " << man_keys;
    if (!a.fixed) {
      EXPECT_NE(keys_paragraph.find("`" + std::string(a.name) + "`"), std::string::npos) << a.name;
    }
  }
  // README's table has no rows besides the table's.
  const size_t table = readme.find("| Key | What it does |\n| --- | --- |\n");
  ASSERT_NE(table, std::string::npos);
  const std::string rows = readme.substr(table, readme.find("\n\n", table) - table);
  EXPECT_EQ(static_cast<size_t>(std::count(rows.begin(), rows.end(), '\n')) - 1,
            std::size(kReaderActions));
}

}  // namespace
}  // namespace desktop
