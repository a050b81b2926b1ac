#pragma once
// Pointer, keys, hit zones and buttons: the pointer set-up, the button (any mouse button or
// either Shift), the most recent key from the BIOS ring, the zone under the pointer, the
// line highlight and the press-and-release logic of the seven buttons.

#include <cstdint>

#include "article/layout.h"

namespace platform {
class Machine;
}
namespace screen {
class Screen;
}
namespace container {
class Fatal;
}

namespace input {

class Input {
 public:
  Input(platform::Machine& machine, screen::Screen& screen, const article::LinkTable& links,
        container::Fatal& fatal);

  void set_up_pointer();  // kMsgNoMouse when no mouse driver answers
  bool is_button_down();
  // Returns once the button is down, or at once when the user asked the reader to end.
  void wait_button_down();
  uint8_t latest_scan_code();
  uint8_t hit_test(int16_t x, int16_t y) const;
  bool has_link(uint8_t zone) const;
  static uint16_t zone_line_offset(uint8_t zone);
  // One poll: returns 0, a line zone 1..44 (press on a text line) or a button zone
  // 80h..86h (a completed click). A queued panel key (hosts/panel_keys.h) is a press
  // of its button in one poll and a release in the next. When the user asked the reader to end
  // (window closed, Ctrl+C, SIGTERM) it returns 86h, the quit button, at once.
  uint8_t poll_input();

  uint8_t highlighted_zone() const { return highlighted_zone_; }
  void clear_highlight() {
    highlighted_zone_ = 0;
  }  // the reader's show_article: the redraw removed it
  uint8_t held_button() const { return held_button_; }

 private:
  // One half line from the TextLayer to the screen, each byte XORed with `invert`, with the
  // pointer hidden.
  void copy_half_line(uint8_t zone, uint8_t invert);

  platform::Machine& machine_;
  screen::Screen& screen_;
  const article::LinkTable& links_;
  container::Fatal& fatal_;
  uint8_t highlighted_zone_ = 0;
  uint8_t held_button_ = 0;
  // The button a panel key pressed in the last poll, released by the next one; 0 for none.
  uint8_t key_release_zone_ = 0;
};

}  // namespace input
