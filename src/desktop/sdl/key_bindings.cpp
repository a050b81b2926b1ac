#include "desktop/sdl/key_bindings.h"

#include <SDL_keyboard.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace desktop {
namespace {

// The keys the reader itself reads, by position or by name, and Tab, which moves the
// keyboard's focus over the links: never one of the host's own.
constexpr std::array<SDL_Keycode, 18> kReaderKeys = {
    SDLK_TAB,      SDLK_UP,     SDLK_DOWN,      SDLK_LEFT,   SDLK_RIGHT,  SDLK_PAGEUP,
    SDLK_PAGEDOWN, SDLK_SPACE,  SDLK_BACKSPACE, SDLK_ESCAPE, SDLK_RETURN, SDLK_KP_ENTER,
    SDLK_LSHIFT,   SDLK_RSHIFT, SDLK_KP_8,      SDLK_KP_4,   SDLK_KP_6,   SDLK_KP_2,
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
    s.remove_suffix(1);
  }
  return s;
}

// The names in a list "A, B, C"; a comma alone is the name of the comma key.
std::vector<std::string> key_names(std::string_view list) {
  std::vector<std::string> names;
  while (!list.empty()) {
    size_t comma = list.find(',', 1);
    const std::string_view name = trim(list.substr(0, comma));
    if (!name.empty()) {
      names.emplace_back(name);
    }
    list.remove_prefix(comma == std::string_view::npos ? list.size() : comma + 1);
  }
  return names;
}

}  // namespace

KeyBindings::KeyBindings(const std::map<std::string, std::string>& keys,
                         std::vector<std::string>* warnings) {
  const auto warn = [&](const std::string& text) {
    if (warnings) {
      warnings->push_back("[keys] " + text);
    }
  };
  for (const auto& entry : keys) {
    const std::string& action = entry.first;
    const std::string& list = entry.second;
    std::string names;
    bool known = false;
    for (const ReaderAction& a : kReaderActions) {
      if (a.action) {
        known = known || action == a.name;
        names.append(names.empty() ? "" : ", ").append(a.name);
      }
    }
    if (!known) {
      warn(action + " = " + list + ": no such action (" + names + "); left out");
    }
  }
  for (const ReaderAction& a : kReaderActions) {
    if (!a.action) {
      continue;
    }
    const auto set = keys.find(std::string(a.name));
    const std::string list = set != keys.end() ? set->second : std::string(a.keys);
    for (const std::string& name : key_names(list)) {
      const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
      const std::string what = std::string(a.name) + " = " + name + ": ";
      if (key == SDLK_UNKNOWN) {
        warn(what + "no key of that name; left out");
        continue;
      }
      if (std::find(kReaderKeys.begin(), kReaderKeys.end(), key) != kReaderKeys.end()) {
        warn(what + "the reader's own key; left out");
        continue;
      }
      const auto taken = std::find_if(bindings_.begin(), bindings_.end(),
                                      [&](const auto& b) { return b.first == key; });
      if (taken != bindings_.end()) {
        if (taken->second != *a.action) {
          warn(what + "already " + std::string(reader_action(taken->second).name) + "; left out");
        }
        continue;
      }
      bindings_.emplace_back(key, *a.action);
    }
  }
}

std::optional<HostKeyAction> KeyBindings::action(SDL_Keycode key) const {
  for (const auto& [bound, action] : bindings_) {
    if (bound == key) {
      return action;
    }
  }
  return std::nullopt;
}

std::vector<SDL_Keycode> KeyBindings::keys_of(HostKeyAction action) const {
  std::vector<SDL_Keycode> keys;
  for (const auto& [bound, bound_action] : bindings_) {
    if (bound_action == action) {
      keys.push_back(bound);
    }
  }
  return keys;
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

}  // namespace desktop
