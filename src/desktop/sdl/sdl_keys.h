#pragma once
// SDL's keys in the terms of the key bindings (key_bindings.h): SDL's key names and codes,
// and a key event as the press the bindings look up.

#include <SDL_events.h>
#include <SDL_keycode.h>

#include <optional>
#include <string>
#include <string_view>

#include "desktop/key_bindings.h"

namespace desktop {

// SDL's key names ("F9", "Keypad +", "M") and codes.
class SdlKeyNames : public KeyNames {
 public:
  std::optional<KeyCode> code(std::string_view name) const override;
  std::string name(KeyCode code) const override;
};

// The key a press stands for on the keyboard's layout. SDL names the keys of the digit row
// by their digits on every layout, though a French one has & é " ' ( - è _ ç à on them
// unshifted; for those keys the character typed (the text event that SDL queues right behind
// the press, `next`, when there is one) names the key: - on the French 6 key is softer as -
// is anywhere. Every other press is its SDL key code.
SDL_Keycode layout_keycode(const SDL_KeyboardEvent& press, const SDL_Event* next);

// The press as the bindings look it up, its key by the layout (`next` as for layout_keycode).
KeyPress key_press(const SDL_KeyboardEvent& press, const SDL_Event* next = nullptr);

}  // namespace desktop
