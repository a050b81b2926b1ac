/*
 * Adds keyboard aids to the reader's window. Ctrl+C copies text, Tab moves a link focus by putting
 * the pointer on a zone, and Enter on a focused link returns kFollowLink. poll must run regularly:
 * it ends a title note once its time has passed, and hands each view with a new serial to focus_.
 * Here a note_until_ms_ of 0 means no note is shown.
 */
#include "platform/sdl/reading_aids.h"

#include <SDL.h>

#include "platform/input_sink.h"
#include "platform/sdl/sdl_window.h"

namespace platform {
namespace {

// How long a word stays behind the window's title.
constexpr uint32_t kNoteMs = 3000;

void put_pointer_on(InputSink& input, uint8_t zone) {
  const ZonePoint p = zone_point(zone);
  input.move_pointer(p.x, p.y);
}

}  // namespace

bool ReadingAids::on_reader_screen(const InputSink& input) const {
  return shown_ != nullptr && !shown_->view().picture && !input.button_awaited();
}

void ReadingAids::poll(InputSink& input, SdlWindow& window) {
  // SDL_TICKS_PASSED compares across the wrap of the 32-bit millisecond tick.
  if (note_until_ms_ != 0 && SDL_TICKS_PASSED(SDL_GetTicks(), note_until_ms_)) {
    note_until_ms_ = 0;
    window.set_title_note("");
  }
  if (shown_ == nullptr || shown_->view().serial == serial_seen_) {
    return;
  }
  const ShownView& view = shown_->view();
  serial_seen_ = view.serial;
  focus_.view_shown(view);
  // A new page while the focus is shown: it stands on the page's first link.
  if (const uint8_t zone = focus_.focused(view); zone != 0 && !input.button_awaited()) {
    put_pointer_on(input, zone);
  }
}

ReadingAids::KeyUse ReadingAids::key_down(const SDL_Keysym& key, bool first, InputSink& input,
                                          SdlWindow& window) {
  if (shown_ == nullptr) {
    return KeyUse::kNotMine;
  }
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool alt = (key.mod & KMOD_ALT) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  // Ctrl+C is taken on any screen; held-key repeats (first false) are swallowed without copying
  // again.
  if (ctrl && !alt && key.sym == SDLK_c) {
    if (first) {
      copy(shift, window);
    }
    return KeyUse::kTaken;
  }
  if (ctrl || alt || !on_reader_screen(input)) {
    return KeyUse::kNotMine;
  }
  const ShownView& view = shown_->view();
  if (key.scancode == SDL_SCANCODE_TAB) {
    if (const uint8_t zone = focus_.step(view, !shift); zone != 0) {
      put_pointer_on(input, zone);
    }
    return KeyUse::kTaken;
  }
  if (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) {
    const uint8_t zone = focus_.focused(view);
    // Enter with no focused link, or as a repeat, passes on as an ordinary key.
    if (zone == 0 || !first) {
      return KeyUse::kNotMine;
    }
    put_pointer_on(input, zone);
    return KeyUse::kFollowLink;
  }
  return KeyUse::kNotMine;
}

void ReadingAids::copy(bool whole_article, SdlWindow& window) {
  const ShownView& view = shown_->view();
  const bool picture = view.picture;
  const std::string text = whole_article && !picture ? shown_->whole_article() : view.text;
  const bool copied = SDL_SetClipboardText(text.c_str()) == 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
  // The result here is ignored; the note reports only the clipboard.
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

void ReadingAids::say(const std::string& note, SdlWindow& window) {
  window.set_title_note(note);
  note_until_ms_ = SDL_GetTicks() + kNoteMs;
  // 0 means no note, so a deadline that wraps to 0 becomes 1.
  if (note_until_ms_ == 0) {
    note_until_ms_ = 1;
  }
}

}  // namespace platform
