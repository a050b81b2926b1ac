#include "desktop/sdl/reading_aids.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "hosts/sdl/sdl_window.h"
#include "platform/input_sink.h"

namespace desktop {
namespace {

// How long a word stays behind the window's title.
constexpr uint32_t kNoteMs = 3000;

// The lines worth speaking: those with a letter or a digit (rules of = and - drawn under
// headings are not read out).
std::string speakable(const std::string& utf8) {
  std::string out;
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t end = utf8.find('\n', start);
    if (end == std::string::npos) {
      end = utf8.size();
    }
    const std::string line = utf8.substr(start, end - start);
    const bool worth = std::any_of(line.begin(), line.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x80 || std::isalnum(u);
    });
    if (worth) {
      out += (out.empty() ? "" : "\n") + line;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace

void ReadingAids::speak(const std::string& utf8, hosts::SdlWindow& window) {
  const std::string text = speakable(utf8);
  if (text.empty()) {
    return;
  }
  const bool was_unavailable = speech_.unavailable();
  if (!speech_.say(text) && !was_unavailable && speech_.unavailable()) {
    say("speech unavailable", window);
  }
}

void ReadingAids::speak_shown(hosts::SdlWindow& window) {
  if (shown_ == nullptr) {
    return;
  }
  if (speech_mode_ == SpeechMode::kOff) {
    say("speech is off", window);
    return;
  }
  speak(shown_->view().text, window);
}

void ReadingAids::put_pointer_on(platform::InputSink& input, uint8_t zone) {
  const ZonePoint p = zone_point(zone);
  input.move_pointer(p.x, p.y);
  moved_pointer_ = true;
}

bool ReadingAids::on_reader_screen(const platform::InputSink& input) const {
  return shown_ != nullptr && !shown_->view().picture && !input.button_awaited();
}

std::optional<uint32_t> ReadingAids::note_left_ms() const {
  if (note_until_ms_ == 0) {
    return std::nullopt;
  }
  const uint32_t now = SDL_GetTicks();
  return SDL_TICKS_PASSED(now, note_until_ms_) ? 0 : note_until_ms_ - now;
}

void ReadingAids::poll(platform::InputSink& input, hosts::SdlWindow& window) {
  moved_pointer_ = false;
  if (note_until_ms_ != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), note_until_ms_)) {
    note_until_ms_ = 0;
    window.set_title_note("");
  }
  if (shown_ == nullptr || shown_->view().serial == serial_seen_) {
    return;
  }
  const platform::ShownView& view = shown_->view();
  serial_seen_ = view.serial;
  focus_.view_shown(view);
  // Each page as it is turned, and each picture, spoken (not a page shown again).
  if (speech_mode_ == SpeechMode::kFollow && (view.picture || view.place != place_seen_)) {
    speak(view.text, window);
  }
  place_seen_ = view.place;
  // A new page while the focus is shown: it stands on the page's first link.
  if (const uint8_t zone = focus_.focused(view); zone != 0 && !input.button_awaited()) {
    put_pointer_on(input, zone);
  }
}

ReadingAids::KeyUse ReadingAids::key_down(const SDL_Keysym& key, bool first,
                                          platform::InputSink& input, hosts::SdlWindow& window) {
  if (shown_ == nullptr) {
    return KeyUse::kNotMine;
  }
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  if (ctrl && !alt && key.sym == SDLK_c) {
    if (first) {
      copy(shift, window);
    }
    return KeyUse::kTaken;
  }
  if (ctrl || alt || !on_reader_screen(input)) {
    return KeyUse::kNotMine;
  }
  const platform::ShownView& view = shown_->view();
  if (key.scancode == SDL_SCANCODE_TAB) {
    if (const uint8_t zone = focus_.step(view, !shift); zone != 0) {
      put_pointer_on(input, zone);
      if (speech_mode_ == SpeechMode::kFollow) {
        for (const platform::ShownLink& link : view.links) {
          if (link.zone == zone) {
            speak(link.text, window);
          }
        }
      }
    }
    return KeyUse::kTaken;
  }
  if (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) {
    const uint8_t zone = focus_.focused(view);
    if (zone == 0 || !first) {
      return KeyUse::kNotMine;
    }
    put_pointer_on(input, zone);
    moved_pointer_ = false;  // where it stood already: the Tab or the page put it there
    return KeyUse::kFollowLink;
  }
  return KeyUse::kNotMine;
}

void ReadingAids::copy(bool whole_article, hosts::SdlWindow& window) {
  const platform::ShownView& view = shown_->view();
  const bool picture = view.picture;
  const std::string text = whole_article && !picture ? shown_->whole_article() : view.text;
  const bool copied = SDL_SetClipboardText(text.c_str()) == 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
  SDL_SetPrimarySelectionText(text.c_str());
#endif
  if (!copied) {
    say("nothing copied", window);
  } else if (picture) {
    say("picture name copied", window);
  } else {
    say(whole_article ? "article copied" : "page copied", window);
  }
}

void ReadingAids::say(const std::string& note, hosts::SdlWindow& window) {
  window.set_title_note(note);
  note_until_ms_ = SDL_GetTicks() + kNoteMs;
  if (note_until_ms_ == 0) {
    note_until_ms_ = 1;
  }
}

}  // namespace desktop
