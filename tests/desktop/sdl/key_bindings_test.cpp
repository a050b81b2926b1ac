// The reader's own keys and the [keys] section that remaps them.

#include "desktop/sdl/key_bindings.h"

#include "desktop/sdl/sdl_keys_help.h"

#include <SDL_keyboard.h>
#include <SDL_stdinc.h>
#include <gtest/gtest.h>

#include <string>

#include "support/source_file.h"

namespace desktop {
namespace {

TEST(KeyBindings, DefaultsFollowWhatTheKeysAre) {
  const KeyBindings keys;
  const struct {
    SDL_Keycode key;
    std::optional<HostKeyAction> action;
  } cases[] = {
      {SDLK_m, HostKeyAction::kMute},
      {SDLK_PLUS, HostKeyAction::kLouder},
      {SDLK_EQUALS, HostKeyAction::kLouder},
      {SDLK_KP_PLUS, HostKeyAction::kLouder},
      {SDLK_MINUS, HostKeyAction::kSofter},
      {SDLK_KP_MINUS, HostKeyAction::kSofter},
      {SDLK_F11, HostKeyAction::kFullscreen},
      {SDLK_F12, HostKeyAction::kScreenshot},
      {SDLK_o, HostKeyAction::kShelf},
      {SDLK_SEMICOLON, std::nullopt},
      {SDLK_RETURN, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    EXPECT_EQ(keys.action(c.key), c.action);
  }
}

// The host's keys as the layouts put them: a key press (its position and SDL's key code) and
// the character it typed, if any, give the action.
TEST(layout_keycode, TheLayoutsOwnMinusAndPlusAreTheVolumeKeys) {
  const KeyBindings keys;
  const struct {
    const char* layout;
    SDL_Scancode scan;
    SDL_Keycode sym;    // what SDL reports
    const char* typed;  // the text event behind the press, or none
    std::optional<HostKeyAction> action;
  } cases[] = {
      {"US -", SDL_SCANCODE_MINUS, SDLK_MINUS, "-", HostKeyAction::kSofter},
      {"US keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "-", HostKeyAction::kSofter},
      {"German - (on the / key)", SDL_SCANCODE_SLASH, SDLK_MINUS, "-", HostKeyAction::kSofter},
      {"French - (the 6 key, unshifted)", SDL_SCANCODE_6, SDLK_6, "-", HostKeyAction::kSofter},
      {"French 6 (the 6 key with Shift)", SDL_SCANCODE_6, SDLK_6, "6", std::nullopt},
      {"French & (the 1 key)", SDL_SCANCODE_1, SDLK_1, "&", std::nullopt},
      {"French = (a key of its own)", SDL_SCANCODE_EQUALS, SDLK_EQUALS, "=",
       HostKeyAction::kLouder},
      {"French keypad -", SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, "-", HostKeyAction::kSofter},
      {"a digit key with no text behind it", SDL_SCANCODE_6, SDLK_6, nullptr, std::nullopt},
      {"M typed behind a letter key stays the letter's", SDL_SCANCODE_M, SDLK_m, "-",
       HostKeyAction::kMute},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.layout);
    SDL_KeyboardEvent press{};
    press.type = SDL_KEYDOWN;
    press.keysym.scancode = c.scan;
    press.keysym.sym = c.sym;
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    if (c.typed != nullptr) {
      SDL_strlcpy(typed.text.text, c.typed, sizeof(typed.text.text));
    }
    EXPECT_EQ(keys.action(layout_keycode(press, c.typed != nullptr ? &typed : nullptr)), c.action);
  }
}

TEST(KeyBindings, TheKeysSectionRemapsAndReportsWhatItLeavesOut) {
  std::vector<std::string> warnings;
  const KeyBindings keys({{"mute", "F9, Space"},
                          {"screenshot", "PrintScreen, F9, Nonsense"},
                          {"louder", ","},
                          {"paste", "F5"}},
                         &warnings);
  EXPECT_EQ(keys.action(SDLK_F9), HostKeyAction::kMute);
  EXPECT_EQ(keys.action(SDLK_m), std::nullopt) << "M is no longer mute";
  EXPECT_EQ(keys.action(SDLK_PRINTSCREEN), HostKeyAction::kScreenshot);
  EXPECT_EQ(keys.action(SDLK_F12), std::nullopt);
  EXPECT_EQ(keys.action(SDLK_COMMA), HostKeyAction::kLouder);
  EXPECT_EQ(keys.action(SDLK_MINUS), HostKeyAction::kSofter) << "softer keeps its defaults";
  EXPECT_EQ(keys.action(SDLK_SPACE), std::nullopt);
  const std::vector<std::string> expected = {
      "[keys] paste = F5: no such action (mute, louder, softer, fullscreen, screenshot, speak, "
      "magnifier, shelf); "
      "left out",
      "[keys] mute = Space: the reader's own key; left out",
      "[keys] screenshot = F9: already mute; left out",
      "[keys] screenshot = Nonsense: no key of that name; left out",
  };
  EXPECT_EQ(warnings, expected);
}

// F1's box names the keys as the settings bind them now: a remapped action shows its new
// keys, the others their defaults, and the reader's own keys are always there.
TEST(keys_help_lines, ShowTheKeysAsTheyAreBound) {
  const KeyBindings keys({{"mute", "F9"}, {"screenshot", "PrintScreen"}}, nullptr);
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
// default, and the manual's [keys] paragraph every action the settings move.
TEST(kReaderActions, TheManualsListEveryAction) {
  const std::string manual = source_file("docs/reader.md");
  const std::string man = source_file("docs/man/vellaxo.1");
  const std::string keys_paragraph = manual.substr(manual.find("**Keys.**"), 400);
  for (const ReaderAction& a : kReaderActions) {
    const std::string keys = manual_keys(a);
    EXPECT_NE(manual.find("\n| " + keys + " | "), std::string::npos)
        << "docs/reader.md has no row for " << keys;
    std::string man_keys;
    for (const char c : keys) {
      man_keys += c == '-' ? std::string("\\-") : std::string(1, c);
    }
    EXPECT_NE(man.find(".TP\n" + man_keys + "\n"), std::string::npos)
        << "vellaxo.1 has no entry for " << man_keys;
    if (a.action) {
      EXPECT_NE(keys_paragraph.find("`" + std::string(a.name) + "`"), std::string::npos) << a.name;
    }
  }
}

}  // namespace
}  // namespace desktop
