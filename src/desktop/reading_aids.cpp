#include "desktop/reading_aids.h"

#include <algorithm>
#include <cctype>

#include "desktop/desktop_window.h"
#include "platform/input_sink.h"

namespace desktop {
namespace {

// How long a word stays behind the window's title.
constexpr uint64_t kNoteUs = 3000000;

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

void ReadingAids::speak(const std::string& utf8) {
  const std::string text = speakable(utf8);
  if (text.empty()) {
    return;
  }
  const bool was_unavailable = speech_.unavailable();
  if (!speech_.say(text) && !was_unavailable && speech_.unavailable()) {
    say("speech unavailable");
  }
}

void ReadingAids::speak_shown() {
  if (speech_mode_ == SpeechMode::kOff) {
    say("speech is off");
    return;
  }
  speak(shown_.view().text);
}

void ReadingAids::put_pointer_on(platform::InputSink& input, uint8_t zone) {
  const ZonePoint p = zone_point(zone);
  input.move_pointer(p.x, p.y);
  moved_pointer_ = true;
}

bool ReadingAids::on_reader_screen(const platform::InputSink& input) const {
  return !shown_.view().picture && !input.button_awaited();
}

void ReadingAids::poll(platform::InputSink& input) {
  moved_pointer_ = false;
  if (note_until_us_ != kNoNote && now_us_() >= note_until_us_) {
    note_until_us_ = kNoNote;
    window_.set_title_note("");
  }
  if (shown_.view().serial == serial_seen_) {
    return;
  }
  const platform::ShownView& view = shown_.view();
  serial_seen_ = view.serial;
  focus_.view_shown(view);
  // Each page as it is turned, and each picture, spoken (not a page shown again).
  if (speech_mode_ == SpeechMode::kFollow && (view.picture || view.place != place_seen_)) {
    speak(view.text);
  }
  place_seen_ = view.place;
  // A new page while the focus is shown: it stands on the page's first link.
  if (const uint8_t zone = focus_.focused(view); zone != 0 && !input.button_awaited()) {
    put_pointer_on(input, zone);
  }
}

void ReadingAids::move_focus(bool forward, platform::InputSink& input) {
  const platform::ShownView& view = shown_.view();
  if (const uint8_t zone = focus_.step(view, forward); zone != 0) {
    put_pointer_on(input, zone);
    if (speech_mode_ == SpeechMode::kFollow) {
      for (const platform::ShownLink& link : view.links) {
        if (link.zone == zone) {
          speak(link.text);
        }
      }
    }
  }
}

bool ReadingAids::follow_focused(platform::InputSink& input) {
  const uint8_t zone = focus_.focused(shown_.view());
  if (zone == 0) {
    return false;
  }
  put_pointer_on(input, zone);
  moved_pointer_ = false;  // where it stood already: the Tab or the page put it there
  return true;
}

void ReadingAids::copy(bool whole_article) {
  const platform::ShownView& view = shown_.view();
  const bool picture = view.picture;
  const std::string text = whole_article && !picture ? whole_article_() : view.text;
  if (!window_.copy_text(text)) {
    say("nothing copied");
  } else if (picture) {
    say("picture name copied");
  } else {
    say(whole_article ? "article copied" : "page copied");
  }
}

void ReadingAids::say(const std::string& note) {
  window_.set_title_note(note);
  note_until_us_ = now_us_() + kNoteUs;
}

}  // namespace desktop
