/*
 * Reads, checks and writes the reader's settings file through one table, kFields, where each entry
 * pairs a section and key with a parse function into Parsed and a format function from Settings.
 * parse_settings splits the text into lines and classifies each with read_line. It resolves keys
 * through field_of, which also accepts a key placed in the wrong settings section, and joins x and
 * y at the end. format_settings lays out the table as a new file. update_settings edits an
 * existing text, touching only the lines whose formatted value differs between two Settings.
 * set_setting and without_set_settings apply and then undo --set overrides through the same parse
 * functions, so values given for one run are never saved.
 */
#include "desktop/settings_schema.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "codepage/codepage.h"
#include "desktop/reader_actions.h"
#include "hosts/audio_buffer.h"
#include "os/new_file.h"
#include "os/regular_file.h"
#include "os/user_folders.h"

namespace desktop {
namespace {

// The buffer setting's range; its field also accepts 0 on its own, outside this range.
constexpr int kMinBuffer = hosts::kMinAudioBufferSamples;
constexpr int kMaxBuffer = hosts::kMaxAudioBufferSamples;
// Sizes and places beyond any display; the window is fitted to the display when it opens.
constexpr int kMaxSize = 16384;
// Window coordinates may be negative down to -kMaxCoordinate, for places left of or above the
// first display.
constexpr int kMaxCoordinate = 32767;
// A settings file is a few hundred bytes; anything far larger is no settings file.
constexpr uint64_t kMaxSettingsBytes = 64 * 1024;
// Counted in bytes after control bytes are dropped, so a UTF-8 name may keep fewer characters than
// this.
constexpr size_t kMaxDisplayName = 64;

// The front loses blanks and tabs, the back also loses '\r', so a line of a CRLF file reads like
// its LF form.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// from_chars must use up the whole text, so "12x", " 12" and "+12" are refused, as is anything out
// of int or outside [low, high]: with 0..100, "100" gives 100 and "101" gives nothing.
std::optional<int> to_int(std::string_view v, int low, int high) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high) {
    return std::nullopt;
  }
  return n;
}

// Case-sensitive: "True" or "YES" gives nothing, and the caller warns.
std::optional<bool> to_bool(std::string_view v) {
  if (v == "true" || v == "yes" || v == "1") {
    return true;
  }
  if (v == "false" || v == "no" || v == "0") {
    return false;
  }
  return std::nullopt;
}

// A display's name as kept: no control bytes (a line of its own), at most kMaxDisplayName.
std::string display_name(std::string_view name) {
  // Control bytes are dropped before the length cap, so they never use up room; the kept text is
  // trimmed afterwards and may end up shorter.
  std::string kept;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && kept.size() < kMaxDisplayName) {
      kept.push_back(c);
    }
  }
  return std::string(trim(kept));
}

// Writes one of to_bool's own spellings, so a written value reads back unchanged.
const char* yes_no(bool b) {
  return b ? "true" : "false";
}

// The settings while a file is parsed: x and y count only together.
struct Parsed {
  // Every setting except the position, which waits in x and y until the whole file is read.
  Settings s;
  // Kept apart because a file may give one coordinate without the other; parse_settings and
  // assign_field combine them only when both are present.
  std::optional<int> x;
  std::optional<int> y;
};

// One setting of the file: where it stands, what a good value is (for the warning), what it
// does (a new file says it after the value), how it is read and how it is written (nothing:
// the setting is absent, as a place not chosen). Its default is what it writes for
// Settings{}.
struct Field {
  const char* section;
  const char* key;
  const char* expected;
  const char* explanation;
  // False for a value that is no good; the setting then keeps what it had, the default or an
  // earlier line's value.
  bool (*parse)(std::string_view value, Parsed& p);
  // Nothing means no line is written; update_settings removes an existing line when the new format
  // gives nothing.
  std::optional<std::string> (*format)(const Settings& s);
};

// Copies only a present value and reports whether it did, so a refused value leaves the target
// untouched for the caller's warning.
template <typename T>
bool assign_if(std::optional<T> value, T& to) {
  if (value) {
    to = *value;
  }
  return value.has_value();
}

// In the order a new file lists them.
const Field kFields[] = {
    {"window", "width", "a number from 0 to 16384",
     "the window's width outside fullscreen (0: chosen at start)",
     [](std::string_view v, Parsed& p) {
       // Out-of-range or non-numeric text leaves the width as it was.
       return assign_if(to_int(v, 0, kMaxSize), p.s.window.width);
     },
     [](const Settings& s) -> std::optional<std::string> {
       return std::to_string(s.window.width);
     }},
    {"window", "height", "a number from 0 to 16384", "its height",
     [](std::string_view v, Parsed& p) {
       return assign_if(to_int(v, 0, kMaxSize), p.s.window.height);
     },
     [](const Settings& s) -> std::optional<std::string> {
       return std::to_string(s.window.height);
     }},
    {"window", "x", "a number from -32767 to 32767",
     "its place: the outside, the window manager's frame included",
     [](std::string_view v, Parsed& p) {
       // Unlike assign_if, a refused value also clears any x read from an earlier line.
       p.x = to_int(v, -kMaxCoordinate, kMaxCoordinate);
       return p.x.has_value();
     },
     [](const Settings& s) -> std::optional<std::string> {
       // Without a chosen place neither x nor y is written, so the system places the window next
       // time.
       return s.window.has_position ? std::optional(std::to_string(s.window.x)) : std::nullopt;
     }},
    {"window", "y", "a number from -32767 to 32767", "without x and y the system places it",
     [](std::string_view v, Parsed& p) {
       p.y = to_int(v, -kMaxCoordinate, kMaxCoordinate);
       return p.y.has_value();
     },
     [](const Settings& s) -> std::optional<std::string> {
       return s.window.has_position ? std::optional(std::to_string(s.window.y)) : std::nullopt;
     }},
    {"window", "display", "a display's name", "the display it was on",
     [](std::string_view v, Parsed& p) {
       // Never refused: the name is only cleaned, so no display value draws a warning.
       p.s.window.display = display_name(v);
       return true;
     },
     [](const Settings& s) -> std::optional<std::string> {
       const std::string name = display_name(s.window.display);
       // An empty name formats to nothing, so no display line is written for it.
       return name.empty() ? std::nullopt : std::optional(name);
     }},
    {"window", "fullscreen", "true or false", "true: it starts in fullscreen (F11)",
     [](std::string_view v, Parsed& p) { return assign_if(to_bool(v), p.s.window.fullscreen); },
     [](const Settings& s) -> std::optional<std::string> { return yes_no(s.window.fullscreen); }},
    {"window", "scale", "sharp, integer or nearest", "sharp, integer or nearest",
     [](std::string_view v, Parsed& p) { return assign_if(hosts::parse_scale_mode(v), p.s.scale); },
     [](const Settings& s) -> std::optional<std::string> {
       return std::string(hosts::scale_mode_name(s.scale));
     }},
    {"window", "screenshot_43", "true or false", "true: each screenshot also as a 4:3 copy",
     [](std::string_view v, Parsed& p) { return assign_if(to_bool(v), p.s.screenshot_43); },
     [](const Settings& s) -> std::optional<std::string> { return yes_no(s.screenshot_43); }},
    {"window", "goodbye", "true or false",
     "false: the window closes at the end without the goodbye message",
     [](std::string_view v, Parsed& p) { return assign_if(to_bool(v), p.s.goodbye); },
     [](const Settings& s) -> std::optional<std::string> { return yes_no(s.goodbye); }},
    {"sound", "volume", "a number from 0 to 100", "0 to 100 percent (+ and -)",
     [](std::string_view v, Parsed& p) { return assign_if(to_int(v, 0, 100), p.s.volume); },
     [](const Settings& s) -> std::optional<std::string> { return std::to_string(s.volume); }},
    {"sound", "mute", "true or false", "true: no sound (M)",
     [](std::string_view v, Parsed& p) { return assign_if(to_bool(v), p.s.mute); },
     [](const Settings& s) -> std::optional<std::string> { return yes_no(s.mute); }},
    {"sound", "mute_unfocused", "true or false", "true: silent while another window has the focus",
     [](std::string_view v, Parsed& p) { return assign_if(to_bool(v), p.s.mute_unfocused); },
     [](const Settings& s) -> std::optional<std::string> { return yes_no(s.mute_unfocused); }},
    {"sound", "buffer", "0, or a number from 256 to 16384",
     "device buffer in samples, 256 to 16384; 0: 60 to 72 ms (PulseAudio: 200 ms)",
     [](std::string_view v, Parsed& p) {
       const auto n = to_int(v, 0, kMaxBuffer);
       // Allows 0 or kMinBuffer..kMaxBuffer; the && checks the range before assign_if writes, so a
       // value between 1 and kMinBuffer - 1 leaves the buffer unchanged.
       return (n && (*n == 0 || *n >= kMinBuffer)) && assign_if(n, p.s.buffer);
     },
     [](const Settings& s) -> std::optional<std::string> { return std::to_string(s.buffer); }},
    {"issue", "programs", "ask, never or always",
     "ask, never or always: may program links start programs",
     [](std::string_view v, Parsed& p) {
       return assign_if(parse_programs_setting(v), p.s.programs);
     },
     [](const Settings& s) -> std::optional<std::string> {
       return std::string(programs_setting_name(s.programs));
     }},
    {"issue", "resume", "true or false", "false: no page kept per issue, no offer to go back there",
     [](std::string_view v, Parsed& p) { return assign_if(to_bool(v), p.s.resume); },
     [](const Settings& s) -> std::optional<std::string> { return yes_no(s.resume); }},
    {"reading", "speech", "off, page or follow",
     "off, page (the S key) or follow (each page, picture and link)",
     [](std::string_view v, Parsed& p) { return parse_speech_mode(v, p.s.speech); },
     [](const Settings& s) -> std::optional<std::string> {
       return std::string(speech_mode_name(s.speech));
     }},
    {"reading", "speech_language", "auto, hu or en",
     "auto (each page's language told from its words), hu or en",
     [](std::string_view v, Parsed& p) { return parse_speech_language(v, p.s.speech_language); },
     [](const Settings& s) -> std::optional<std::string> {
       return std::string(speech_language_name(s.speech_language));
     }},
    {"reading", "contrast", "normal or high", "normal or high: text pages in yellow on black",
     [](std::string_view v, Parsed& p) {
       // Only these two exact words are accepted; they map to the high_contrast flag.
       if (v != "normal" && v != "high") {
         return false;
       }
       p.s.high_contrast = v == "high";
       return true;
     },
     [](const Settings& s) -> std::optional<std::string> {
       return std::string(s.high_contrast ? "high" : "normal");
     }},
};

// Both the section and the key must match exactly and case-sensitively; the first match in table
// order is returned.
const Field* find_field(std::string_view section, std::string_view key) {
  for (const Field& f : kFields) {
    if (section == f.section && key == f.key) {
      return &f;
    }
  }
  return nullptr;
}

// The sections of the schema's settings (and the lines before any heading): a known key
// found in one of them other than its own is taken there, with a word naming its own.
bool settings_section(std::string_view section) {
  // The empty section counts as one of settings, so lines before any heading are looked up like
  // lines of a misplaced section; [keys] is not among them.
  return section.empty() || std::any_of(std::begin(kFields), std::end(kFields),
                                        [&](const Field& f) { return section == f.section; });
}

// Ignores the section and returns the first field with this key, so each key must appear once in
// the table for the result to be unambiguous.
const Field* field_named(std::string_view key) {
  for (const Field& f : kFields) {
    if (key == f.key) {
      return &f;
    }
  }
  return nullptr;
}

// Only actions that are not fixed count, so a fixed action's name is never taken as a key binding.
bool action_named(std::string_view key) {
  return std::any_of(std::begin(kReaderActions), std::end(kReaderActions),
                     [&](const ReaderAction& a) { return !a.fixed && key == a.name; });
}

// The setting a line of SECTION that names KEY sets: its own, or one of another section
// when SECTION is a section of settings that has no KEY.
const Field* field_of(std::string_view section, std::string_view key) {
  // For example, resume under [reading] misses here, and because [reading] is a section of
  // settings it resolves to the [issue] field; under an unknown [extra] it gives nothing.
  if (const Field* own = find_field(section, key)) {
    return own;
  }
  // A key found only by field_named comes back here, and the callers compare field->section with
  // the line's section to warn about it.
  return settings_section(section) ? field_named(key) : nullptr;
}

// One line of a settings file, read.
struct Line {
  // kBlank also covers comment lines, so callers skip them both alike.
  enum class Kind { kBlank, kSection, kSetting, kMalformed } kind = Kind::kBlank;
  std::string_view name;   // the section's name, or the setting's key
  // Offsets into the raw, untrimmed line, so update_settings can splice a new value and keep the
  // text around it.
  size_t value_begin = 0;  // the value's place in the line (a comment after it excluded)
  size_t value_end = 0;
};

bool is_space(char c) {
  // Includes '\r' so the CR of a CRLF line never becomes part of a value.
  return c == ' ' || c == '\t' || c == '\r';
}

Line read_line(std::string_view raw) {
  Line line;
  const std::string_view text = trim(raw);
  // Both '#' and ';' at the start make a whole line a comment, reported as blank.
  if (text.empty() || text.front() == '#' || text.front() == ';') {
    return line;
  }
  if (text.front() == '[') {
    // "[name]", a comment after it allowed.
    const size_t close = text.find(']');
    const std::string_view after =
        close == std::string_view::npos ? text : trim(text.substr(close + 1));
    if (close == std::string_view::npos || (!after.empty() && after.front() != '#')) {
      line.kind = Line::Kind::kMalformed;
      return line;
    }
    line.kind = Line::Kind::kSection;
    // The name is trimmed, so "[ window ]" is the window section.
    line.name = trim(text.substr(1, close - 1));
    return line;
  }
  // Searches raw, not the trimmed text, so the offsets stored in the Line stay valid for raw; the
  // key ends at the first '=', while the value may itself contain '='.
  const size_t eq = raw.find('=');
  line.name = trim(raw.substr(0, eq == std::string_view::npos ? raw.size() : eq));
  // A line with no '=' or nothing before it, such as "volume" or "= 5", is malformed.
  if (eq == std::string_view::npos || line.name.empty()) {
    line.kind = Line::Kind::kMalformed;
    return line;
  }
  line.kind = Line::Kind::kSetting;
  size_t begin = eq + 1;
  while (begin < raw.size() && is_space(raw[begin])) {
    ++begin;
  }
  size_t end = raw.size();
  // " # " starts a comment; a # within a value, at its end or alone (the keys "#" and
  // "Keypad #") does not.
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  // Starting one byte past the value's start, a '#' that opens the value is never a comment; i + 1
  // < size keeps a '#' in the last byte. Example: "volume = 50 # loud" stops at the '#', and
  // trimming leaves "50".
  for (size_t i = begin + 1; i + 1 < raw.size(); ++i) {
    if (raw[i] == '#' && blank(raw[i - 1]) && blank(raw[i + 1])) {
      end = i;
      break;
    }
  }
  // Drops the blanks left before a comment or at the line's end; an empty value gives begin ==
  // end.
  while (end > begin && is_space(raw[end - 1])) {
    --end;
  }
  line.value_begin = begin;
  line.value_end = end;
  return line;
}

// The lines of `text`, without their line ends.
std::vector<std::string_view> split_lines(std::string_view text) {
  // A final line without '\n' still counts, and a trailing '\n' adds no empty line; "a\n\nb" gives
  // "a", "", "b", each '\r' kept for trim.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    lines.push_back(text.substr(0, eol));
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
  }
  return lines;
}

}  // namespace

Settings parse_settings(std::string_view text, std::vector<std::string>* warnings) {
  Parsed p;
  // Warnings number the lines from 1; with a null warnings pointer they are dropped.
  const auto warn = [&](size_t number, const std::string& what) {
    if (warnings) {
      warnings->push_back("line " + std::to_string(number) + ": " + what);
    }
  };
  // A view into text, valid while text is; it changes only at a heading.
  std::string_view section;
  // The last line that gave x or y, so a lone coordinate's warning points at it.
  size_t position_line = 0;
  const std::vector<std::string_view> lines = split_lines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view raw = lines[i];
    const Line line = read_line(raw);
    switch (line.kind) {
      case Line::Kind::kBlank:
        break;
      // The raw line is shown trimmed, at most 80 bytes, through codepage::without_controls.
      case Line::Kind::kMalformed:
        // Appended, not "..." + string: GCC 12 at -O3 warns falsely on the latter.
        warn(i + 1, std::string(1, '"')
                        .append(codepage::without_controls(trim(raw).substr(0, 80)))
                        .append("\" is neither key = value nor [section]; ignored"));
        break;
      case Line::Kind::kSection:
        section = line.name;
        break;
      case Line::Kind::kSetting: {
        // The value as read_line bounded it: leading blanks and any " # " comment are excluded.
        const std::string_view value =
            raw.substr(line.value_begin, line.value_end - line.value_begin);
        const std::string where =
            section.empty() ? std::string("before any [section]")
                            : "[" + codepage::without_controls(section.substr(0, 80)) + "]";
        const Field* field = field_of(section, line.name);
        // Under [keys] any key is taken unchecked, even one that names a setting; elsewhere a
        // rebindable action is taken only when the key names no field and the section is one of
        // settings.
        if (section == "keys" || (!field && settings_section(section) && action_named(line.name))) {
          if (section != "keys") {
            warn(i + 1, std::string(line.name) + " belongs in [keys], not " + where + "; taken");
          }
          p.s.keys[std::string(line.name)] = std::string(value);
        } else if (field) {
          // A misplaced setting is still parsed and applied, with one warning naming its own
          // section.
          if (section != field->section) {
            warn(i + 1, std::string(line.name) + " belongs in [" + field->section + "], not " +
                            where + "; taken");
          }
          // Tested on the field's section, so an x found under a misplaced section also counts.
          if (field->section == std::string_view("window") &&
              (line.name == "x" || line.name == "y")) {
            position_line = i + 1;
          }
          // A refused value keeps the earlier one; with duplicate keys the last good line wins.
          if (!field->parse(value, p)) {
            warn(i + 1, codepage::without_controls(line.name.substr(0, 80)) + " = " +
                            codepage::without_controls(value.substr(0, 80)) + ": not " +
                            field->expected + "; ignored");
          }
        } else if (const Field* named = field_named(line.name)) {
          // Under a section of no settings: kept for whatever reads it, and said.
          warn(i + 1, std::string(line.name) + " belongs in [" + named->section + "], not " +
                          where + "; ignored");
        }
        // An unknown key under any section falls through here without a warning.
        break;
      }
    }
  }
  // The window gets a place only when both coordinates were read; either one alone is warned about
  // and leaves the position as Settings has it.
  if (p.x && p.y) {
    p.s.window.has_position = true;
    p.s.window.x = *p.x;
    p.s.window.y = *p.y;
  } else if (p.x || p.y) {
    warn(position_line,
         std::string(p.x ? "x without y" : "y without x") + ": the system places the window");
  }
  return p.s;
}

namespace {

// The explanation column of a new file: LINE, then `# TEXT` from column 22 (or one blank on).
std::string explained(std::string line, std::string_view text) {
  // For example "width = 1280" is 12 bytes: padded to 22, "# ..." starts at column 22; a 30-byte
  // line gets a single blank.
  constexpr size_t kColumn = 22;
  line.resize(std::max(line.size() + 1, kColumn), ' ');
  return line.append("# ").append(text).append("\n");
}

}  // namespace

// Emits a heading whenever the section changes between consecutive fields, so each section's
// fields must stay together in kFields or its heading repeats.
std::string format_settings(const Settings& s) {
  std::string out = "# The Vellaxo reader's own settings (see vellaxo(1)).\n";
  std::string_view section;
  for (const Field& f : kFields) {
    if (section != f.section) {
      section = f.section;
      out += "[" + std::string(section) + "]\n";
    }
    // Fields that format to nothing are left out: x and y without a place, an empty display.
    if (const auto value = f.format(s)) {
      out += explained(std::string(f.key) + " = " + *value, f.explanation);
    }
  }
  // The default keys, as comments, for a user to change.
  out += explained("[keys]", "the reader's own keys, each a list of SDL key names");
  // The default bindings are written as comment lines, so they set nothing until a user removes
  // the '#'; fixed actions are left out.
  for (const ReaderAction& a : kReaderActions) {
    if (!a.fixed) {
      std::string words(a.words);
      if (!a.also.empty()) {
        words.append(" (").append(a.also).append(" as well)");
      }
      out += explained("# " + std::string(a.name) + " = " + std::string(a.keys), words);
    }
  }
  return out;
}

// Copies the lines into strings so that changed settings can be edited in place.
std::string update_settings(std::string_view text, const Settings& was, const Settings& now) {
  std::vector<std::string> lines;
  for (const std::string_view line : split_lines(text)) {
    lines.emplace_back(line);
  }
  // Where each known setting stands (the last line of it counts, as in reading), and the
  // line after which a section's new settings go: its last setting, else its heading.
  std::map<const Field*, size_t> at;
  // Updated at each heading and each setting line, so new lines go after a section's last setting,
  // or after its heading when it has none.
  std::map<std::string, size_t> section_end;
  std::string section;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line line = read_line(lines[i]);
    if (line.kind == Line::Kind::kSection) {
      section = std::string(line.name);
      section_end[section] = i;
    } else if (line.kind == Line::Kind::kSetting && !section.empty()) {
      section_end[section] = i;
      if (const Field* field = field_of(section, line.name)) {
        at[field] = i;
      }
    }
  }
  std::vector<bool> removed(lines.size(), false);
  std::map<size_t, std::string> added_after;  // new lines after a line of the file
  std::map<std::string, std::string> new_sections;
  std::vector<std::string> new_section_order;
  // Compares the formatted texts of was and now, so a setting whose text did not change keeps its
  // line untouched.
  for (const Field& f : kFields) {
    const std::optional<std::string> old_value = f.format(was);
    const std::optional<std::string> value = f.format(now);
    if (old_value == value) {
      continue;
    }
    if (const auto found = at.find(&f); found != at.end()) {
      std::string& raw = lines[found->second];
      // A value that formats to nothing, such as a cleared position, drops the setting's line.
      if (!value) {
        removed[found->second] = true;
        continue;
      }
      // Reread so the new value replaces exactly the old value's bytes.
      const Line line = read_line(raw);
      const size_t old_length = line.value_end - line.value_begin;
      std::string rest = raw.substr(line.value_end);
      // A comment after the value stays in its column where the new value leaves room.
      if (const size_t blanks = rest.find_first_not_of(" \t");
          blanks != std::string::npos && rest[blanks] == '#') {
        // Example: old "50" followed by three blanks and "# c" puts the '#' at value column 5; a
        // new "100" keeps two blanks, so the '#' stays in column 5; a longer value keeps one
        // blank.
        const size_t column = old_length + blanks;
        const size_t keep = column > value->size() ? column - value->size() : 1;
        rest = std::string(keep, ' ') + rest.substr(blanks);
      }
      raw = raw.substr(0, line.value_begin) + *value + rest;
    } else if (value) {
      const std::string added = std::string(f.key) + " = " + *value + "\n";
      if (const auto end = section_end.find(f.section); end != section_end.end()) {
        added_after[end->second] += added;
      } else {
        if (!new_sections.contains(f.section)) {
          new_section_order.emplace_back(f.section);
        }
        new_sections[f.section] += added;
      }
    }
  }
  std::string out;
  // Every kept line ends with '\n', so a file without a final newline gains one; added lines
  // follow the line they were recorded after.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!removed[i]) {
      out += lines[i] + "\n";
    }
    if (const auto added = added_after.find(i); added != added_after.end()) {
      out += added->second;
    }
  }
  // New sections appear in kFields order of their first changed field.
  for (const std::string& name : new_section_order) {
    out += "[" + name + "]\n" + new_sections[name];
  }
  return out;
}

namespace {

// Sets F of S to VALUE (nothing: absent, as a place not chosen or no display's name); false
// when VALUE is no good one.
bool assign_field(const Field& f, std::optional<std::string_view> value, Settings& s) {
  // The current position is split back into x and y, so a single coordinate can change while the
  // other keeps its value.
  Parsed p{s, std::nullopt, std::nullopt};
  if (s.window.has_position) {
    p.x = s.window.x;
    p.y = s.window.y;
  }
  const std::string_view key = f.key;
  bool good = true;
  if (value) {
    good = f.parse(*value, p);
  } else if (key == "x") {
    p.x.reset();
  } else if (key == "y") {
    p.y.reset();
  } else {
    // Among the fields whose format can give nothing, only display reaches this branch; an empty
    // text clears its name.
    good = f.parse("", p);  // the display: none named
  }
  // On a refused value s is left exactly as it was.
  if (!good) {
    return false;
  }
  p.s.window.has_position = p.x && p.y;
  if (p.x && p.y) {
    p.s.window.x = *p.x;
    p.s.window.y = *p.y;
  }
  s = p.s;
  return true;
}

struct Assignment {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

// The dot must come before the first '=': "window.x=5" gives window, x and 5, while "a=b.c" gives
// nothing; the parts are trimmed, and an empty value is allowed.
std::optional<Assignment> split_assignment(std::string_view text) {
  const size_t eq = text.find('=');
  const size_t dot = text.substr(0, eq).find('.');
  if (eq == std::string_view::npos || dot == std::string_view::npos) {
    return std::nullopt;
  }
  return Assignment{trim(text.substr(0, dot)), trim(text.substr(dot + 1, eq - dot - 1)),
                    trim(text.substr(eq + 1))};
}

}  // namespace

std::optional<std::string> set_setting(std::string_view assignment, Settings& settings) {
  // Every message starts by quoting the option, at most 80 bytes with control characters removed.
  const std::string said = "--set " + codepage::without_controls(assignment.substr(0, 80)) + ": ";
  const std::optional<Assignment> a = split_assignment(assignment);
  if (!a) {
    return said + "not SECTION.KEY=VALUE";
  }
  // Only rebindable action names are accepted under keys, and their value is not checked; any
  // other keys.* name ends in "no such setting".
  if (a->section == "keys" && action_named(a->key)) {
    settings.keys[std::string(a->key)] = std::string(a->value);
    return std::nullopt;
  }
  // The section must match exactly; unlike the file, a misplaced key is refused, and the message
  // names its section.
  const Field* field = find_field(a->section, a->key);
  if (!field) {
    const Field* elsewhere = field_named(a->key);
    return said +
           (elsewhere ? "the setting " + std::string(a->key) + " is in [" + elsewhere->section + "]"
                      : std::string("no such setting"));
  }
  // A refused value leaves settings unchanged.
  if (!assign_field(*field, a->value, settings)) {
    return said + "not " + field->expected;
  }
  return std::nullopt;
}

Settings without_set_settings(Settings now, const Settings& kept,
                              const std::vector<std::string>& assignments) {
  // Key bindings are restored whole from kept, so none changed in this run gets saved.
  now.keys = kept.keys;  // the keys change only by --set
  for (const std::string& text : assignments) {
    const std::optional<Assignment> a = split_assignment(text);
    // Assignments that do not split or name no field are skipped; set_setting already refused
    // them.
    if (const Field* field = a ? find_field(a->section, a->key) : nullptr) {
      const std::optional<std::string> value = field->format(kept);
      // kept's value is formatted and parsed back, nothing when absent, so the position and
      // display revert the way assign_field clears them; the result is ignored.
      assign_field(*field, value ? std::optional<std::string_view>(*value) : std::nullopt, now);
    }
  }
  return now;
}

std::optional<std::filesystem::path> xdg_settings_path() {
  // Without a configuration folder there is no path, and the caller has no file to read or write.
  if (const auto config = os::xdg_folder("XDG_CONFIG_HOME", ".config")) {
    return *config / "vellaxo" / "vellaxo.conf";
  }
  return std::nullopt;
}

SettingsFile load_settings(const std::filesystem::path& path) {
  SettingsFile file;
  std::error_code ec;
  // The error_code form of status does not throw; a missing file or dangling link gives usable
  // defaults with empty text, so a later save writes a new file.
  if (!std::filesystem::exists(std::filesystem::status(path, ec))) {
    return file;  // missing (or a link to nothing): the defaults, written when changed
  }
  std::string reason;
  // A refusal, for not being a readable regular file or exceeding kMaxSettingsBytes, makes the
  // path unusable, so save_settings never writes to it.
  const auto bytes = os::read_regular_file(path, kMaxSettingsBytes, &reason);
  if (!bytes) {
    file.usable = false;
    file.warnings.push_back(path.string() + ": " + reason +
                            "; the default settings are used and the file is not written");
    return file;
  }
  // The text is kept whole as the base for update_settings.
  file.text.assign(bytes->begin(), bytes->end());
  std::vector<std::string> warnings;
  file.settings = parse_settings(file.text, &warnings);
  for (const std::string& warning : warnings) {
    file.warnings.push_back(path.string() + ": " + warning);
  }
  return file;
}

bool save_settings(const std::filesystem::path& path, const Settings& settings,
                   const SettingsFile& loaded, std::string* error) {
  // An unusable path or unchanged settings count as success without touching the file; Settings
  // must support ==.
  if (!loaded.usable || settings == loaded.settings) {
    return true;
  }
  // A missing or empty file gets a complete new file; otherwise only the changed lines are edited.
  const std::string text = loaded.text.empty()
                               ? format_settings(settings)
                               : update_settings(loaded.text, loaded.settings, settings);
  return os::write_file_atomically(path, text, error);
}

}  // namespace desktop
