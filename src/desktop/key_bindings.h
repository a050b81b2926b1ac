#pragma once
// What each key does, from the table of actions (reader_actions.h): the fixed rows as they
// stand, and the movable ones (mute, louder, softer, fullscreen, screenshot, speak,
// magnifier, the issue shelf) on the keys the `[keys]` section of the settings names for them,
// each a list of key names (`mute = F9`, `louder = +, =, Keypad +`), their defaults where it
// names none. Keys go by what the keyboard's layout puts on them (the backend's key codes,
// not positions), so that M mutes on a French keyboard and + is louder on a German one. The
// names are the backend's own (KeyNames: SDL's on the desktop); nothing here knows SDL.
//
// A name the backend does not know, a key a fixed action has (the arrows, PgUp, PgDn, Space,
// Backspace, Esc, Enter, Shift, Tab, F1), a key named for two actions (the first keeps it) and
// an action that does not exist are reported once, at start, and left out.
//
// A press matches a row's key when Ctrl and Alt are held as the row names them; Shift counts
// only beside Ctrl or Alt (Ctrl+C and Ctrl+Shift+C are two actions), since the layout's own
// characters may need it (+ is Shift and = on a US keyboard).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/reader_actions.h"

namespace desktop {

// A key as the keyboard's layout names it, in the backend's codes.
using KeyCode = int32_t;

// The backend's names of keys.
class KeyNames {
 public:
  virtual ~KeyNames() = default;
  // The key a name names ("F9", "Keypad +", "M", ","), or nothing.
  virtual std::optional<KeyCode> code(std::string_view name) const = 0;
  // A key's name, as the box of the keys shows it.
  virtual std::string name(KeyCode code) const = 0;
};

// A key pressed, with the modifiers held.
struct KeyPress {
  KeyCode code = 0;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool repeat = false;  // the key's repeat while held, not its first press
};

class KeyBindings {
 public:
  // From the `[keys]` section (action -> its list of key names); actions not named there
  // keep their default keys. What is left out is said in `warnings`, one line each.
  KeyBindings(const std::map<std::string, std::string>& keys, const KeyNames& names,
              std::vector<std::string>* warnings);

  // The actions of the rows whose keys `key` is, in the table's order.
  std::vector<Action> actions(const KeyPress& key) const;
  // Whether `key` is one of `action`'s keys.
  bool is(const KeyPress& key, Action action) const;
  // The names of the keys that do `action` as the box of the keys lists them: for a movable
  // action the keys bound to it, in the order they were named, then those no setting
  // changes; for a fixed one the manual's names.
  std::string key_names(const ReaderAction& action) const;

 private:
  struct Chord {
    KeyCode code = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;  // counts only with ctrl or alt
  };
  struct Binding {
    Chord chord;
    Action action;
    std::string name;  // the key's name, for the box of the keys
  };
  static bool matches(const Chord& chord, const KeyPress& key);

  std::vector<Binding> bindings_;  // in the table's order
};

}  // namespace desktop
