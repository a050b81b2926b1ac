#pragma once
// The reader's own keys (mute, louder, softer, fullscreen, screenshot, speak, magnifier, the
// issue shelf; their default keys in reader_actions.h): the keys that do them, by what the
// keyboard's layout puts on them (SDL key codes, not positions), so that M mutes on a French
// keyboard and + is louder on a German one. The `[keys]` section of the settings names other
// keys for them, each action a list of SDL key names (`mute = F9`, `louder = +, =, Keypad +`).
//
// A name SDL does not know, a key the reader itself uses (the arrows, PgUp, PgDn, Space,
// Backspace, Esc, Enter, Shift, Tab), a key named for two actions (the first keeps it) and an
// action that does not exist are reported once, at start, and left out.

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/reader_actions.h"

namespace desktop {

class KeyBindings {
 public:
  // The default keys.
  KeyBindings() : KeyBindings({}, nullptr) {}
  // From the `[keys]` section (action -> its list of key names); actions not named there
  // keep their default keys. What is left out is said in `warnings`, one line each.
  KeyBindings(const std::map<std::string, std::string>& keys, std::vector<std::string>* warnings);

  // The action of a key pressed without Ctrl or Alt, or nothing.
  std::optional<HostKeyAction> action(SDL_Keycode key) const;
  // The keys that do `action`, in the order they were named.
  std::vector<SDL_Keycode> keys_of(HostKeyAction action) const;

 private:
  std::vector<std::pair<SDL_Keycode, HostKeyAction>> bindings_;
};

// The key a press stands for on the keyboard's layout, for the host's own keys. SDL names the
// keys of the digit row by their digits on every layout, though a French one has & é " ' ( -
// è _ ç à on them unshifted; for those keys the character typed (the text event that SDL
// queues right behind the press, `next`, when there is one) names the key: - on the French
// 6 key is softer as - is anywhere. Every other press is its SDL key code.
SDL_Keycode layout_keycode(const SDL_KeyboardEvent& press, const SDL_Event* next);

}  // namespace desktop
