#pragma once
// Every action of the reader on the desktop, once: the keys that do it by default, as the
// manual names them and as the key bindings read them, and the words that say what it does.
// The key bindings (key_bindings.h) read every row, the fixed ones and those the settings'
// [keys] can move to other keys, so that the reader's input, the shelf, the program question
// and the boxes over the page all ask one table what a key does. The F1 box
// (keys_help.h) and the [keys] comments of a new settings file (settings_schema.h) are made
// from it, and a test holds the keys tables of README.md, docs/reader.md and the man page to
// it.

#include <string>
#include <string_view>

namespace desktop {

enum class Action {
  // The machine's keys (pc_keys.h, panel_keys.h), which go to the emulated keyboard.
  kMovePointer,
  kButton,
  kNextPage,
  kPreviousPage,
  kBack,
  kQuit,
  kGoOn,  // while the program waits for the button: a press of it, let go once seen
  // The reading aids (reading_aids.h).
  kFocus,  // Tab forward, Shift+Tab back
  kFollowLink,
  kCopyPage,
  kCopyArticle,
  // The window's, the sound's and the desktop's own, which [keys] may move.
  kMute,
  kLouder,
  kSofter,
  kFullscreen,
  kScreenshot,
  kSpeak,
  kMagnifier,
  kShelf,
  // The box of these keys.
  kKeysHelp,
};

struct ReaderAction {
  enum class Group {
    kReader,  // the machine's keyboard and the panel
    kAids,    // the reading aids
    kHost,    // the window's, the sound's and the desktop's own
  };
  Action action;
  Group group;
  bool fixed;  // true: no setting moves its keys
  // The default keys as the manual names them; for a movable action also the SDL key names
  // that [keys] takes, ", " between them, which the bindings read.
  std::string_view keys;
  std::string_view words;  // what it does, as F1 says it
  // For a fixed action: its keys as the bindings read them, SDL key names with their
  // modifiers ("Ctrl+Shift+C"). For a movable one: those that do it beside the keys [keys]
  // binds, which no setting changes (`also` names them for the manual).
  std::string_view chords;
  std::string_view name = {};  // a movable action's name in [keys]
  std::string_view also = {};
};

// In the order F1 lists them.
// clang-format off
inline constexpr ReaderAction kReaderActions[] = {
    {Action::kMovePointer, ReaderAction::Group::kReader, true, "Arrows, keypad arrows",
     "move the pointer", "Up, Down, Left, Right, Keypad 8, Keypad 4, Keypad 6, Keypad 2"},
    {Action::kButton, ReaderAction::Group::kReader, true, "Shift, a mouse button",
     "the button: press a link or a panel button", "Left Shift, Right Shift"},
    {Action::kNextPage, ReaderAction::Group::kReader, true, "PgDn, Space, wheel down",
     "next page", "PageDown, Space"},
    {Action::kPreviousPage, ReaderAction::Group::kReader, true, "PgUp, wheel up",
     "previous page", "PageUp"},
    {Action::kBack, ReaderAction::Group::kReader, true, "Backspace", "back", "Backspace"},
    {Action::kQuit, ReaderAction::Group::kReader, true, "Esc", "quit", "Escape"},
    {Action::kGoOn, ReaderAction::Group::kReader, true, "Enter, Space, Esc, PgDn",
     "go on from a picture", "Return, Keypad Enter, Space, Escape, PageDown"},
    {Action::kFocus, ReaderAction::Group::kAids, true, "Tab, Shift+Tab",
     "move the keyboard's focus over the links", "Tab, Shift+Tab"},
    {Action::kFollowLink, ReaderAction::Group::kAids, true, "Enter",
     "follow the link that has the focus", "Return, Keypad Enter"},
    {Action::kCopyPage, ReaderAction::Group::kAids, true, "Ctrl+C", "copy the page as text",
     "Ctrl+C"},
    {Action::kCopyArticle, ReaderAction::Group::kAids, true, "Ctrl+Shift+C",
     "copy the whole article as text", "Ctrl+Shift+C"},
    {Action::kMute, ReaderAction::Group::kHost, false, "M", "sound off and on", "", "mute"},
    {Action::kLouder, ReaderAction::Group::kHost, false, "+, =, Keypad +", "louder", "",
     "louder"},
    {Action::kSofter, ReaderAction::Group::kHost, false, "-, Keypad -", "softer", "", "softer"},
    {Action::kFullscreen, ReaderAction::Group::kHost, false, "F11", "fullscreen on and off",
     "Alt+Return, Alt+Keypad Enter", "fullscreen", "Alt+Enter"},
    {Action::kScreenshot, ReaderAction::Group::kHost, false, "F12",
     "save the screen as a PNG file", "", "screenshot"},
    {Action::kSpeak, ReaderAction::Group::kHost, false, "S", "speak the page (any key stops it)",
     "", "speak"},
    {Action::kMagnifier, ReaderAction::Group::kHost, false, "Z", "magnifier on and off", "",
     "magnifier"},
    {Action::kShelf, ReaderAction::Group::kHost, false, "O",
     "the issue shelf: open another issue", "", "shelf"},
    {Action::kKeysHelp, ReaderAction::Group::kHost, true, "F1", "these keys", "F1"},
};
// clang-format on

// The row of `action`.
constexpr const ReaderAction& reader_action(Action action) {
  for (const ReaderAction& a : kReaderActions) {
    if (a.action == action) {
      return a;
    }
  }
  return kReaderActions[0];  // not reached: every Action has its row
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
