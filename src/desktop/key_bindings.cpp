#include "desktop/key_bindings.h"

#include <algorithm>

namespace desktop {
namespace {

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
std::vector<std::string> key_names_in(std::string_view list) {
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

// Takes `prefix` ("Ctrl+") off the front of `name`; true when it was there.
bool take_modifier(std::string_view& name, std::string_view prefix) {
  if (name.size() > prefix.size() && name.starts_with(prefix)) {
    name.remove_prefix(prefix.size());
    return true;
  }
  return false;
}

}  // namespace

KeyBindings::KeyBindings(const std::map<std::string, std::string>& keys, const KeyNames& names,
                         std::vector<std::string>* warnings) {
  const auto warn = [&](const std::string& text) {
    if (warnings) {
      warnings->push_back("[keys] " + text);
    }
  };
  for (const auto& [action, list] : keys) {
    std::string movable;
    bool known = false;
    for (const ReaderAction& a : kReaderActions) {
      if (!a.fixed) {
        known = known || action == a.name;
        movable.append(movable.empty() ? "" : ", ").append(a.name);
      }
    }
    if (!known) {
      warn(action + " = " + list + ": no such action (" + movable + "); left out");
    }
  }
  // A table's chord: its modifiers, then the key's name.
  const auto bind_chords = [&](std::string_view list, Action action) {
    for (const std::string& text : key_names_in(list)) {
      std::string_view name = text;
      Chord chord;
      for (bool more = true; more;) {
        more = false;
        if (take_modifier(name, "Ctrl+")) {
          chord.ctrl = more = true;
        } else if (take_modifier(name, "Alt+")) {
          chord.alt = more = true;
        } else if (take_modifier(name, "Shift+")) {
          chord.shift = more = true;
        }
      }
      if (const std::optional<KeyCode> code = names.code(name)) {
        chord.code = *code;
        bindings_.push_back({chord, action, names.name(*code)});
      }
    }
  };
  // The keys of the fixed actions, which [keys] cannot take: those without Ctrl or Alt.
  std::vector<KeyCode> fixed_keys;
  for (const ReaderAction& a : kReaderActions) {
    if (a.fixed) {
      for (const std::string& text : key_names_in(a.chords)) {
        std::string_view name = text;
        take_modifier(name, "Shift+");
        if (const std::optional<KeyCode> code = names.code(name)) {
          fixed_keys.push_back(*code);
        }
      }
    }
  }
  for (const ReaderAction& a : kReaderActions) {
    if (a.fixed) {
      bind_chords(a.chords, a.action);
      continue;
    }
    const auto set = keys.find(std::string(a.name));
    const std::string list = set != keys.end() ? set->second : std::string(a.keys);
    for (const std::string& name : key_names_in(list)) {
      const std::string what = std::string(a.name) + " = " + name + ": ";
      const std::optional<KeyCode> code = names.code(name);
      if (!code) {
        warn(what + "no key of that name; left out");
        continue;
      }
      if (std::find(fixed_keys.begin(), fixed_keys.end(), *code) != fixed_keys.end()) {
        warn(what + "the reader's own key; left out");
        continue;
      }
      const auto taken = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) {
        return !b.chord.ctrl && !b.chord.alt && b.chord.code == *code;
      });
      if (taken != bindings_.end()) {
        if (taken->action != a.action) {
          warn(what + "already " + std::string(reader_action(taken->action).name) + "; left out");
        }
        continue;
      }
      bindings_.push_back({Chord{.code = *code}, a.action, names.name(*code)});
    }
    bind_chords(a.chords, a.action);
  }
}

bool KeyBindings::matches(const Chord& chord, const KeyPress& key) {
  if (chord.code != key.code || chord.ctrl != key.ctrl || chord.alt != key.alt) {
    return false;
  }
  return !(chord.ctrl || chord.alt) || chord.shift == key.shift;
}

std::vector<Action> KeyBindings::actions(const KeyPress& key) const {
  std::vector<Action> found;
  for (const Binding& b : bindings_) {
    if (matches(b.chord, key) && std::find(found.begin(), found.end(), b.action) == found.end()) {
      found.push_back(b.action);
    }
  }
  return found;
}

bool KeyBindings::is(const KeyPress& key, Action action) const {
  return std::any_of(bindings_.begin(), bindings_.end(),
                     [&](const Binding& b) { return b.action == action && matches(b.chord, key); });
}

std::string KeyBindings::key_names(const ReaderAction& action) const {
  if (action.fixed) {
    return std::string(action.keys);
  }
  std::string names;
  for (const Binding& b : bindings_) {
    if (b.action == action.action && !b.chord.ctrl && !b.chord.alt) {
      names.append(names.empty() ? "" : ", ").append(b.name);
    }
  }
  if (!action.also.empty()) {
    names.append(names.empty() ? "" : ", ").append(action.also);
  }
  return names;
}

}  // namespace desktop
