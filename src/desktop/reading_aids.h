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
// reads does. Which key does what is the table's (reader_actions.h): the model
// (desktop_reader.h) hands each action to the aid it names.

#include <cstdint>
#include <functional>
#include <string>

#include "desktop/link_focus.h"
#include "desktop/speech.h"
#include "platform/shown_text.h"

namespace platform {
class InputSink;
}

namespace desktop {

class DesktopWindow;

class ReadingAids {
 public:
  // `shown`: the reader's text; `now_us`: the clock the word behind the title is timed by;
  // `whole_article`: the article on screen, every page, as text.
  ReadingAids(const platform::ShownText& shown, SpeechMode speech, SpeechLanguage language,
              DesktopWindow& window, std::function<uint64_t()> now_us,
              std::function<std::string()> whole_article)
      : shown_(shown),
        window_(window),
        now_us_(std::move(now_us)),
        whole_article_(std::move(whole_article)),
        speech_mode_(speech),
        speech_(shown.language(), language) {}

  // At every pointer read on a graphics screen, before the window's events: follows a new
  // page or picture, and takes the word behind the title away once its time is up.
  void poll(platform::InputSink& input);

  // Whether the reader screen takes the aids' keys now (no picture, no wait for the button).
  bool on_reader_screen(const platform::InputSink& input) const;
  // Tab (`forward`) or Shift+Tab: the focus shown, or moved to the next or previous link.
  void move_focus(bool forward, platform::InputSink& input);
  // Enter: true when a link has the focus; the pointer stands on it, and a press of the
  // button there now follows it.
  bool follow_focused(platform::InputSink& input);
  // Ctrl+C (the page or picture shown) or Ctrl+Shift+C (the whole article).
  void copy(bool whole_article);
  // The speech key: the page (or picture) shown, spoken.
  void speak_shown();
  // The mouse moved or was pressed: the keyboard's focus is no longer shown.
  void pointer_used() { focus_.hide(); }
  // Any key pressed: what is being said stops.
  void key_pressed() { speech_.stop(); }
  bool focus_shown() const { return focus_.shown(); }
  // Whether the pointer was put on a link in this pointer read: the reader may have taken
  // its place before, so an Enter waits for the next read to press there.
  bool moved_pointer() const { return moved_pointer_; }
  // When the word behind the title goes (on now_us's clock); UINT64_MAX when there is none.
  uint64_t note_due_us() const { return note_until_us_; }

 private:
  void put_pointer_on(platform::InputSink& input, uint8_t zone);
  void say(const std::string& note);
  void speak(const std::string& utf8);

  static constexpr uint64_t kNoNote = UINT64_MAX;

  const platform::ShownText& shown_;
  DesktopWindow& window_;
  std::function<uint64_t()> now_us_;
  std::function<std::string()> whole_article_;
  LinkFocus focus_;
  SpeechMode speech_mode_;
  Speech speech_;
  std::string place_seen_;
  uint64_t serial_seen_ = 0;
  bool moved_pointer_ = false;
  uint64_t note_until_us_ = kNoNote;
};

}  // namespace desktop
