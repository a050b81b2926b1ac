#include "desktop/sdl/sdl_keys.h"

#include <SDL_keyboard.h>

namespace desktop {

std::optional<KeyCode> SdlKeyNames::code(std::string_view name) const {
  const SDL_Keycode key = SDL_GetKeyFromName(std::string(name).c_str());
  return key == SDLK_UNKNOWN ? std::nullopt : std::optional<KeyCode>(key);
}

std::string SdlKeyNames::name(KeyCode code) const {
  return SDL_GetKeyName(static_cast<SDL_Keycode>(code));
}

SDL_Keycode layout_keycode(const SDL_KeyboardEvent& press, const SDL_Event* next) {
  const SDL_Scancode scan = press.keysym.scancode;
  if (scan < SDL_SCANCODE_1 || scan > SDL_SCANCODE_0 || next == nullptr ||
      next->type != SDL_TEXTINPUT) {
    return press.keysym.sym;
  }
  // One printable ASCII character other than a digit: SDL's key code for it is the character.
  const char* text = next->text.text;
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (c > 0x20 && c < 0x7F && text[1] == '\0' && (c < '0' || c > '9')) {
    return static_cast<SDL_Keycode>(c);
  }
  return press.keysym.sym;
}

KeyPress key_press(const SDL_KeyboardEvent& press, const SDL_Event* next) {
  const uint16_t mod = press.keysym.mod;
  return {layout_keycode(press, next), (mod & KMOD_SHIFT) != 0, (mod & KMOD_CTRL) != 0,
          (mod & KMOD_ALT) != 0, press.repeat != 0};
}

}  // namespace desktop
