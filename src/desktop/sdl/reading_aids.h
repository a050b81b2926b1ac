#pragma once
// The desktop's reading aids over the reader screen, from the text the reader shows
// (shown_text.h): Ctrl+C copies the page shown (a picture: its name and the text of its
// link), Ctrl+Shift+C the whole article, to the clipboard and the primary selection;
// Tab and Shift+Tab move a focus over the page's links by putting the pointer on them (so
// the reader lights the line up as it does under the mouse) and Enter follows the focused
// one as a click there would. The speech key speaks the page shown (speech.h); with the
// `follow` setting each page turned, each picture shown and each link the focus reaches is
// spoken too, and any key silences what is being said. A word about what was done stands
// behind the window's title for a few seconds. Nothing here changes what a key the reader
// reads does.

#include <SDL_keyboard.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "desktop/link_focus.h"
#include "desktop/speech.h"
#include "platform/shown_text.h"

namespace platform {
class InputSink;
}

namespace hosts {
class SdlWindow;
}  // namespace hosts

namespace desktop {

// The keys of the reading aids and views as a help lists them (S and Z by default; the
// [keys] section may name others for `speak` and `magnifier`).
struct ReadingKeyHelp {
  const char* keys;
  const char* what;
};
inline constexpr std::array<ReadingKeyHelp, 7> kReadingKeyHelp = {{
    {"Ctrl+C", "copy the page shown as text (on a picture: its name and caption)"},
    {"Ctrl+Shift+C", "copy the whole article as text"},
    {"Tab, Shift+Tab", "move the focus to the next or previous link of the page"},
    {"Enter", "follow the focused link"},
    {"S", "speak the page shown (speech = page or follow)"},
    {"any key", "stop speaking"},
    {"Z", "magnifier on and off: the half screen around the pointer, twice the size"},
}};

class ReadingAids {
 public:
  // `shown`: the reader's text; none (a run without a reader) leaves every key as it was.
  ReadingAids(platform::ShownText* shown, SpeechMode speech, SpeechLanguage language)
      : shown_(shown), speech_mode_(speech), speech_(shown ? shown->language() : "", language) {}

  // At every pointer read on a graphics screen, before the host's events: follows a new
  // page or picture, and takes the word behind the title away once its time is up.
  void poll(platform::InputSink& input, hosts::SdlWindow& window);

  enum class KeyUse { kNotMine, kTaken, kFollowLink };
  // A key pressed (`first`: not a repeat). kFollowLink: the pointer stands on the focused
  // link, which a press of the button now follows.
  KeyUse key_down(const SDL_Keysym& key, bool first, platform::InputSink& input,
                  hosts::SdlWindow& window);
  // The mouse moved or was pressed: the keyboard's focus is no longer shown.
  void pointer_used() { focus_.hide(); }
  // Any key pressed: what is being said stops.
  void key_pressed() { speech_.stop(); }
  // The speech key: the page (or picture) shown, spoken.
  void speak_shown(hosts::SdlWindow& window);
  bool focus_shown() const { return focus_.shown(); }
  // Whether the pointer was put on a link in this pointer read: the reader may have taken
  // its place before, so an Enter waits for the next read to press there.
  bool moved_pointer() const { return moved_pointer_; }
  // Milliseconds until the word behind the title goes (0: due at the next poll); nothing
  // when there is none.
  std::optional<uint32_t> note_left_ms() const;

 private:
  void copy(bool whole_article, hosts::SdlWindow& window);
  void put_pointer_on(platform::InputSink& input, uint8_t zone);
  void say(const std::string& note, hosts::SdlWindow& window);
  void speak(const std::string& utf8, hosts::SdlWindow& window);
  // Whether the reader screen takes the keys now (no picture, no wait for the button).
  bool on_reader_screen(const platform::InputSink& input) const;

  platform::ShownText* shown_;
  LinkFocus focus_;
  SpeechMode speech_mode_;
  Speech speech_;
  std::string place_seen_;
  uint64_t serial_seen_ = 0;
  bool moved_pointer_ = false;
  uint32_t note_until_ms_ = 0;  // 0: no word behind the title
};

}  // namespace desktop
