#pragma once
// Host input -> the emulated machine, at every pointer read: the window's mouse position
// moves the driver's pointer one to one, the mouse buttons and the Shift keys are the
// reader's button, other keys are queued in the BIOS keyboard ring as PC keys; PgDn, PgUp,
// Space, Backspace, Esc and the wheel are also queued as panel keys (panel_keys.h). While
// the program waits for the button (a picture on screen), Enter, Space, Esc and PgDn press
// the button instead, and let go of it once the press has been seen (a tap, never a hold). The
// host's own keys stay with the host: Alt+Enter, and those of key_bindings.h (M mutes, + and -
// change the volume, F11 fullscreen, F12 a screenshot), found by what the layout puts on a key;
// everything else goes by the key's position.
// The reading aids (reading_aids.h) see the keys first: Ctrl+C and Ctrl+Shift+C copy, Tab and
// Shift+Tab move the keyboard's focus over the page's links, Enter follows the focused one,
// S speaks, and any key stops the speaking; a Shift pressed with Ctrl or Alt held, or one
// that comes with a Tab while the focus is shown, is no press of the button.
// A press and its release that arrive between two reads are seen in two reads; a press
// that comes with a move (a tap on a touch screen) lands two reads after the move.
// When the program moved the pointer itself (the arrow keys), the host pointer is moved
// there too, so that the two agree. The click that focuses the window does nothing.

#include <cstdint>
#include <optional>
#include <utility>

#include "desktop/sdl/key_bindings.h"
#include "hosts/press_latch.h"
#include "hosts/window_mapping.h"

union SDL_Event;

namespace platform {
class InputSink;
}

namespace hosts {
class SdlWindow;
class SdlAudio;
}  // namespace hosts

namespace desktop {

class ReadingAids;

// Carries out one of the host's own keys (key_bindings.h).
void run_host_action(HostKeyAction action, hosts::SdlWindow& window, hosts::SdlAudio& audio);

class SdlInput {
 public:
  // `aids`, when given, takes its keys (reading_aids.h) before they are handed on.
  explicit SdlInput(KeyBindings keys = {}, ReadingAids* aids = nullptr)
      : keys_(std::move(keys)), aids_(aids) {}
  // Pumps the host's events into the machine. With `idle`, waits up to `wait_ms` for the
  // first event when none is pending (-1: until one comes).
  void poll(platform::InputSink& input, hosts::SdlWindow& window, hosts::SdlAudio& audio, bool idle,
            int wait_ms);
  // Forgets the host pointer's place (the window closed or opened).
  void reset();
  // The host's events went elsewhere for a while (a question in the window): the next poll
  // lets go of the buttons and the Shift keys, whose releases the machine did not see.
  void let_go() { let_go_ = true; }
  // Whether the shelf key was pressed since the last call.
  bool take_shelf_request() { return std::exchange(shelf_requested_, false); }

 private:
  // Handles queued events, stopping before a release when a press was handled in this
  // poll. True when it handled any.
  bool drain(platform::InputSink& input, hosts::SdlWindow& window, hosts::SdlAudio& audio);
  void handle(const SDL_Event& event, platform::InputSink& input, hosts::SdlWindow& window,
              hosts::SdlAudio& audio);
  // Hands the window's pointer position on to the machine; true when it changed.
  bool move_pointer(platform::InputSink& input, hosts::Point at);
  void set_buttons(platform::InputSink& input, uint16_t buttons);
  // Hands the mouse buttons and a key standing for the button on to the machine.
  void apply_buttons(platform::InputSink& input);
  void set_shift(platform::InputSink& input, bool left, bool right);
  bool is_focusing_click(const SDL_Event& press) const;
  // A Shift held back while the keyboard's focus is shown goes on to the machine after all.
  void hand_on_held_shift(platform::InputSink& input);

  KeyBindings keys_;
  ReadingAids* aids_;
  uint16_t buttons_ = 0;   // the mouse's
  bool key_tap_ = false;   // a key stands for the button until the press is seen
  bool link_tap_ = false;  // Enter on a focused link: the button until the press is read
  // While the keyboard's focus is shown the pointer stands on a link, where the Shift of a
  // Shift+Tab would press the button: a Shift pressed then waits here (bit 0 left, bit 1
  // right) until a Tab shows it was a modifier (`shift_modifier_`), or anything else hands
  // it on; released before either, it was a tap of the button.
  uint8_t held_shift_ = 0;
  bool shift_modifier_ = false;
  uint16_t applied_buttons_ = 0;  // what the machine was last given
  bool left_shift_ = false;
  bool right_shift_ = false;
  // A release waits until the press before it has been read twice, a press until the move
  // before it has.
  hosts::PressLatch latch_;
  std::optional<hosts::Point> handed_position_;  // the window's pointer, as last handed on
  // The driver's position after our last move; a different position at the next poll
  // means the program moved the pointer.
  std::optional<hosts::Point> last_position_;
  // A press this close to the window's gaining the focus is the click that focused it.
  static constexpr uint32_t kFocusClickMs = 100;
  std::optional<uint32_t> focus_gained_ms_;
  uint16_t focusing_buttons_ = 0;  // buttons whose press focused the window: release ignored
  bool let_go_ = false;
  bool shelf_requested_ = false;
};

}  // namespace desktop
