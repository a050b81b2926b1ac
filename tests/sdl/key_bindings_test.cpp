// The reader's own keys and the [keys] section that remaps them.

#include "hosts/sdl/key_bindings.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

namespace hosts {
namespace {

TEST(KeyBindings, DefaultsFollowWhatTheKeysAre) {
  const KeyBindings keys;
  const struct {
    SDL_Keycode key;
    std::optional<HostKeyAction> action;
  } cases[] = {
      {SDLK_m, HostKeyAction::kMute},         {SDLK_PLUS, HostKeyAction::kLouder},
      {SDLK_EQUALS, HostKeyAction::kLouder},  {SDLK_KP_PLUS, HostKeyAction::kLouder},
      {SDLK_MINUS, HostKeyAction::kSofter},   {SDLK_KP_MINUS, HostKeyAction::kSofter},
      {SDLK_F11, HostKeyAction::kFullscreen}, {SDLK_F12, HostKeyAction::kScreenshot},
      {SDLK_SEMICOLON, std::nullopt},         {SDLK_RETURN, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key));
    EXPECT_EQ(keys.action(c.key), c.action);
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
      "[keys] paste = F5: no such action (mute, louder, softer, fullscreen, screenshot); left out",
      "[keys] mute = Space: the reader's own key; left out",
      "[keys] screenshot = F9: already mute; left out",
      "[keys] screenshot = Nonsense: no key of that name; left out",
  };
  EXPECT_EQ(warnings, expected);
}

}  // namespace
}  // namespace hosts
