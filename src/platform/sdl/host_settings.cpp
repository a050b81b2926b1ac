/*
 * Reads and writes the reader's settings as a small INI text. parse_host_settings walks the text
 * line by line, remembers the current [section], and stores a value only when it parses and lies
 * in range; otherwise the field keeps its default or an earlier value. format_host_settings writes
 * the same keys under the same sections, in the spellings the parser reads back.
 * load_host_settings reads the file with a size cap and falls back to the defaults on any failure.
 * save_host_settings writes through write_file_atomically, and only when the settings differ from
 * those loaded.
 */
#include "platform/sdl/host_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/new_file.h"
#include "platform/regular_file.h"
#include "platform/sdl/audio_buffer.h"

namespace platform {
namespace {

// The buffer setting takes 0 or a value from kMinBuffer to kMaxBuffer; the check is in
// parse_host_settings.
constexpr int kMinBuffer = kMinAudioBufferSamples;
constexpr int kMaxBuffer = kMaxAudioBufferSamples;
// Sizes and places beyond any display; the window is fitted to the display when it opens.
constexpr int kMaxSize = 16384;
constexpr int kMaxCoordinate = 32767;
// A settings file is a few hundred bytes; anything far larger is no settings file.
constexpr uint64_t kMaxSettingsBytes = 64 * 1024;
// Counted in bytes, not characters.
constexpr size_t kMaxDisplayName = 64;

// Strips spaces and tabs at both ends, but a carriage return only at the end, so lines from a file
// with CRLF endings lose their trailing '\r'.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
    s.remove_prefix(1);
  }
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

// The whole string must be a decimal int in [low, high]: "12px" fails because end stops short,
// overflow fails through ec, and from_chars takes no leading '+'. For example, "-5" with low 0
// gives nullopt, and the caller keeps its old value.
std::optional<int> to_int(std::string_view v, int low, int high) {
  int n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  if (ec != std::errc() || end != v.data() + v.size() || n < low || n > high) {
    return std::nullopt;
  }
  return n;
}

// Only these six exact, case-sensitive spellings count; "True" gives nullopt.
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
  std::string kept;
  for (const char c : name) {
    // Control bytes and DEL are dropped rather than ending the name, and bytes past the first 64
    // are dropped. The trim comes after the cap, so the result can be shorter still.
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F && kept.size() < kMaxDisplayName) {
      kept.push_back(c);
    }
  }
  return std::string(trim(kept));
}

// These spellings are among the ones to_bool reads back.
const char* yes_no(bool b) {
  return b ? "true" : "false";
}

}  // namespace

HostSettings parse_host_settings(std::string_view text) {
  HostSettings s;
  std::string section;
  std::optional<int> x;
  std::optional<int> y;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = trim(text.substr(0, eol));
    // A last line without '\n' is taken whole, and the text is then emptied, which ends the loop.
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    // Comments are recognised only at the start of a line; "width = 800 # big" fails to_int, so
    // width keeps its earlier value.
    if (line.empty() || line.front() == '#' || line.front() == ';') {
      continue;
    }
    // Keys before any header, or under an unknown section, match no branch below and are ignored.
    if (line.front() == '[' && line.back() == ']') {
      section = std::string(trim(line.substr(1, line.size() - 2)));
      continue;
    }
    // Only the first '=' splits the line, so a value may itself contain '='.
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      continue;
    }
    const std::string_view key = trim(line.substr(0, eq));
    const std::string_view value = trim(line.substr(eq + 1));
    if (section == "window") {
      if (key == "width") {
        s.window.width = to_int(value, 0, kMaxSize).value_or(s.window.width);
      } else if (key == "height") {
        s.window.height = to_int(value, 0, kMaxSize).value_or(s.window.height);
      } else if (key == "x") {
        // Unlike the other keys, a bad x or y overwrites an earlier good one with nullopt, because
        // the optional is assigned directly.
        x = to_int(value, -kMaxCoordinate, kMaxCoordinate);
      } else if (key == "y") {
        y = to_int(value, -kMaxCoordinate, kMaxCoordinate);
      } else if (key == "fullscreen") {
        s.window.fullscreen = to_bool(value).value_or(s.window.fullscreen);
      } else if (key == "scale") {
        s.scale = parse_scale_mode(value).value_or(s.scale);
      } else if (key == "display") {
        // An empty value clears the display name.
        s.window.display = display_name(value);
      } else if (key == "screenshot_43") {
        s.screenshot_43 = to_bool(value).value_or(s.screenshot_43);
      }
    } else if (section == "sound") {
      if (key == "volume") {
        s.volume = to_int(value, 0, 100).value_or(s.volume);
      } else if (key == "mute") {
        s.mute = to_bool(value).value_or(s.mute);
      } else if (key == "mute_unfocused") {
        s.mute_unfocused = to_bool(value).value_or(s.mute_unfocused);
      } else if (key == "buffer") {
        const auto n = to_int(value, 0, kMaxBuffer);
        // A nonzero value below kMinBuffer is ignored rather than raised to it.
        if (n && (*n == 0 || *n >= kMinBuffer)) {
          s.buffer = *n;
        }
      }
    } else if (section == "issue") {
      if (key == "programs") {
        s.programs = parse_programs_setting(value).value_or(s.programs);
      }
    }
  }
  // The position counts only when both x and y parsed; one of them alone is dropped.
  if (x && y) {
    s.window.has_position = true;
    s.window.x = *x;
    s.window.y = *y;
  }
  return s;
}

// x and y are written only with has_position, and display only when non-empty, so the parser meets
// neither otherwise.
std::string format_host_settings(const HostSettings& s) {
  std::string out = "# The Vellaxo reader's own settings (see vellaxo(1)).\n[window]\n";
  out += "width = " + std::to_string(s.window.width) + "\n";
  out += "height = " + std::to_string(s.window.height) + "\n";
  if (s.window.has_position) {
    out += "x = " + std::to_string(s.window.x) + "\n";
    out += "y = " + std::to_string(s.window.y) + "\n";
  }
  if (!s.window.display.empty()) {
    out += "display = " + display_name(s.window.display) + "\n";
  }
  out += std::string("fullscreen = ") + yes_no(s.window.fullscreen) + "\n";
  out += "scale = " + std::string(scale_mode_name(s.scale)) + "\n";
  out += std::string("screenshot_43 = ") + yes_no(s.screenshot_43) + "\n";
  out += "[sound]\n";
  out += "volume = " + std::to_string(s.volume) + "\n";
  out += std::string("mute = ") + yes_no(s.mute) + "\n";
  out += std::string("mute_unfocused = ") + yes_no(s.mute_unfocused) + "\n";
  out += "buffer = " + std::to_string(s.buffer) + "\n";
  out += "[issue]\n";
  out += "programs = " + std::string(programs_setting_name(s.programs)) + "\n";
  return out;
}

std::optional<std::filesystem::path> host_settings_path() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative or empty XDG_CONFIG_HOME is ignored in favour of $HOME/.config. For example,
  // XDG_CONFIG_HOME=conf with HOME=/home/u gives /home/u/.config/vellaxo/vellaxo.conf.
  if (config && config[0] == '/') {
    base = config;
  } else if (const char* home = std::getenv("HOME"); home && home[0] != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return base / "vellaxo" / "vellaxo.conf";
}

HostSettings load_host_settings(const std::filesystem::path& path) {
  std::string reason;
  // The reason is not used: a missing file, an oversized file and a non-regular file all give the
  // defaults.
  const auto bytes = read_regular_file(path, kMaxSettingsBytes, &reason);
  if (!bytes) {
    return {};  // missing, or no regular file of settings' size: as if missing
  }
  return parse_host_settings(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool save_host_settings(const std::filesystem::path& path, const HostSettings& settings,
                        const HostSettings& loaded, std::string* error) {
  // Uses the defaulted operator==; unchanged settings count as a successful save without touching
  // the file.
  if (settings == loaded) {
    return true;
  }
  return write_file_atomically(path, format_host_settings(settings), error);
}

}  // namespace platform
