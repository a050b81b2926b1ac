#pragma once
// The keyboard's focus over the links of the page on screen (Tab, Shift+Tab, Enter): which
// link line it stands on, in reading order, wrapping round at either end. A new page starts
// it on its first link; the same page shown again (after a picture) keeps it. It is shown
// (the pointer put on the line, which lights it up as a hover does) from the first Tab until
// the mouse is used. Shared by every host; free of any window system.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/shown_text.h"

namespace desktop {

class LinkFocus {
 public:
  // A view came on screen.
  void view_shown(const platform::ShownView& view) {
    if (view.place != place_) {
      place_ = view.place;
      index_ = 0;
    }
  }
  // Tab (`forward`) or Shift+Tab: the first one shows the focus where it stands, each
  // further one moves it. Returns the zone now focused, 0 when the page has no link.
  uint8_t step(const platform::ShownView& view, bool forward) {
    const size_t n = view.links.size();
    if (n == 0 || view.picture) {
      return 0;
    }
    if (index_ >= n) {
      index_ = 0;
    }
    if (shown_) {
      index_ = forward ? (index_ + 1) % n : (index_ + n - 1) % n;
    }
    shown_ = true;
    return view.links[index_].zone;
  }
  // The zone focused while the focus is shown, else 0.
  uint8_t focused(const platform::ShownView& view) const {
    if (!shown_ || view.picture || index_ >= view.links.size()) {
      return 0;
    }
    return view.links[index_].zone;
  }
  bool shown() const { return shown_; }
  void hide() { shown_ = false; }

 private:
  std::string place_;
  size_t index_ = 0;
  bool shown_ = false;
};

// Where the pointer stands to light up a line zone (1-44): the middle of its half line, in
// mouse coordinates (the hit test looks at the point one pixel right of and below it).
struct ZonePoint {
  int x = 0;
  int y = 0;
};
inline ZonePoint zone_point(uint8_t zone) {
  const int line = (zone - 1) % 22;
  const bool right = zone > 22;
  return {right ? 479 : 159, 48 + 16 * line + 8 - 1};
}

}  // namespace desktop
