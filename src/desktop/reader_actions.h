#pragma once
// Every action of the reader on the desktop, once: the keys that do it by default and the
// words that say what it does. The key bindings (key_bindings.h) take the actions the
// settings' [keys] can move to other keys from here, the F1 box (sdl_keys_help.h) and the
// [keys] comments of a new settings file (settings_schema.h) are made from it, and a test
// holds the keys tables of docs/reader.md and the man page to it.

#include <optional>
#include <string>
#include <string_view>

namespace desktop {

// The actions the settings' [keys] can move to other keys.
enum class HostKeyAction {
  kMute,
  kLouder,
  kSofter,
  kFullscreen,
  kScreenshot,
  kSpeak,
  kMagnifier,
  kShelf
};

struct ReaderAction {
  enum class Group {
    kReader,  // the machine's keyboard and the panel (pc_keys.h, panel_keys.h): fixed
    kAids,    // the reading aids (reading_aids.h): fixed
    kHost,    // the host's own keys, which [keys] moves
  };
  Group group;
  // The default keys as the manual names them; for a kHost action the SDL key names that
  // [keys] takes, ", " between them.
  std::string_view keys;
  std::string_view words;  // what it does, as F1 says it
  // For a kHost action: its name in [keys] and the action.
  std::string_view name = {};
  std::optional<HostKeyAction> action = std::nullopt;
  // Keys that do it beside those [keys] binds, which no setting changes.
  std::string_view also = {};
};

// In the order F1 lists them.
// clang-format off
inline constexpr ReaderAction kReaderActions[] = {
    {ReaderAction::Group::kReader, "Arrows, keypad arrows", "move the pointer"},
    {ReaderAction::Group::kReader, "Shift, a mouse button", "the button: press a link or a panel button"},
    {ReaderAction::Group::kReader, "PgDn, Space, wheel down", "next page"},
    {ReaderAction::Group::kReader, "PgUp, wheel up", "previous page"},
    {ReaderAction::Group::kReader, "Backspace", "back"},
    {ReaderAction::Group::kReader, "Esc", "quit"},
    {ReaderAction::Group::kReader, "Enter, Space, Esc, PgDn", "go on from a picture"},
    {ReaderAction::Group::kAids, "Tab, Shift+Tab", "move the keyboard's focus over the links"},
    {ReaderAction::Group::kAids, "Enter", "follow the link that has the focus"},
    {ReaderAction::Group::kAids, "Ctrl+C", "copy the page as text"},
    {ReaderAction::Group::kAids, "Ctrl+Shift+C", "copy the whole article as text"},
    {ReaderAction::Group::kHost, "M", "sound off and on", "mute", HostKeyAction::kMute},
    {ReaderAction::Group::kHost, "+, =, Keypad +", "louder", "louder", HostKeyAction::kLouder},
    {ReaderAction::Group::kHost, "-, Keypad -", "softer", "softer", HostKeyAction::kSofter},
    {ReaderAction::Group::kHost, "F11", "fullscreen on and off", "fullscreen",
     HostKeyAction::kFullscreen, "Alt+Enter"},
    {ReaderAction::Group::kHost, "F12", "save the screen as a PNG file", "screenshot",
     HostKeyAction::kScreenshot},
    {ReaderAction::Group::kHost, "S", "speak the page (any key stops it)", "speak",
     HostKeyAction::kSpeak},
    {ReaderAction::Group::kHost, "Z", "magnifier on and off", "magnifier",
     HostKeyAction::kMagnifier},
    {ReaderAction::Group::kHost, "O", "the issue shelf: open another issue", "shelf",
     HostKeyAction::kShelf},
    {ReaderAction::Group::kHost, "F1", "these keys"},
};
// clang-format on

// The entry of a [keys] action.
constexpr const ReaderAction& reader_action(HostKeyAction action) {
  for (const ReaderAction& a : kReaderActions) {
    if (a.action == action) {
      return a;
    }
  }
  return kReaderActions[0];  // not reached: every HostKeyAction has its entry
}

// The keys a manual names for `a` by default: its keys, then those no setting changes.
inline std::string manual_keys(const ReaderAction& a) {
  std::string keys(a.keys);
  if (!a.also.empty()) {
    keys.append(", ").append(a.also);
  }
  return keys;
}

}  // namespace desktop
