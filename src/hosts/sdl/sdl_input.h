#pragma once
// The window's input -> the emulated machine, at every pointer read: the window's mouse
// position moves the driver's pointer one to one, the mouse buttons and the Shift keys are the
// reader's button, other keys are queued in the BIOS keyboard ring as PC keys by their place
// on the keyboard; PgDn, PgUp, Space, Backspace, Esc and the wheel are also queued as panel
// keys (panel_keys.h). The product (sdl_product.h) sees each key first and says what it means:
// its own (the backend hands nothing on), a tap of the button (a picture's go-on keys: let go
// once the press has been seen, never a hold), a press where it put the pointer, or a Shift to
// hold back while it may be the modifier of one of its keys.
// A Shift pressed while Ctrl or Alt is held is the modifier of a chord (Ctrl+Shift+C), never
// the button.
// A press and its release that arrive between two reads are seen in two reads; a press
// that comes with a move (a tap on a touch screen) lands two reads after the move.
// When the program moved the pointer itself (the arrow keys), the host pointer is moved
// there too, so that the two agree. The click that focuses the window does nothing.

#include <cstdint>
#include <optional>

#include "hosts/press_latch.h"
#include "hosts/window_mapping.h"

union SDL_Event;
struct SDL_KeyboardEvent;

namespace platform {
class InputSink;
}

namespace hosts {

class SdlWindow;
class SdlAudio;
class SdlProduct;

class SdlInput {
 public:
  // `product`, when given, sees the keys and the pointer reads (sdl_product.h).
  SdlInput(SdlWindow& window, SdlAudio& audio, SdlProduct* product)
      : window_(window), audio_(audio), product_(product) {}
  // Pumps the window's events into the machine. With `idle`, waits up to `wait_ms` for the
  // first event when none is pending (-1: until one comes).
  void poll(platform::InputSink& input, bool idle, int wait_ms);
  // Forgets the host pointer's place (the window closed or opened).
  void reset();
  // The window's events went elsewhere for a while (a screen of the product's): the next poll
  // lets go of the buttons and the Shift keys, whose releases the machine did not see.
  void let_go() { let_go_ = true; }

 private:
  // Handles queued events, stopping before a release when a press was handled in this
  // poll. True when it handled any.
  bool drain(platform::InputSink& input);
  // One event, handed to the handler of its kind.
  void handle(const SDL_Event& event, platform::InputSink& input);
  void on_button(const SDL_Event& event, platform::InputSink& input);
  void on_window_event(const SDL_Event& event, platform::InputSink& input);
  void on_key_down(const SDL_KeyboardEvent& key, platform::InputSink& input);
  void on_shift_down(const SDL_KeyboardEvent& key, bool hold, platform::InputSink& input);
  void on_key_up(const SDL_KeyboardEvent& key, platform::InputSink& input);
  // Hands the window's pointer position on to the machine; true when it changed.
  bool move_pointer(platform::InputSink& input, Point at);
  void set_buttons(platform::InputSink& input, uint16_t buttons);
  // Hands the mouse buttons and a key standing for the button on to the machine.
  void apply_buttons(platform::InputSink& input);
  void set_shift(platform::InputSink& input, bool left, bool right);
  bool is_focusing_click(const SDL_Event& press) const;
  // A Shift held back goes on to the machine after all.
  void hand_on_held_shift(platform::InputSink& input);

  SdlWindow& window_;
  SdlAudio& audio_;
  SdlProduct* product_;
  uint16_t buttons_ = 0;   // the mouse's
  bool key_tap_ = false;   // a key stands for the button until the press is seen
  bool link_tap_ = false;  // a press where the product put the pointer, until it is read
  // A Shift held back (bit 0 left, bit 1 right) until what comes next shows whether it was a
  // modifier (`shift_modifier_`) or the button; released before either, it was a tap of the
  // button.
  uint8_t held_shift_ = 0;
  bool shift_modifier_ = false;
  uint16_t applied_buttons_ = 0;  // what the machine was last given
  bool left_shift_ = false;
  bool right_shift_ = false;
  // A release waits until the press before it has been read twice, a press until the move
  // before it has.
  PressLatch latch_;
  std::optional<Point> handed_position_;  // the window's pointer, as last handed on
  // The driver's position after our last move; a different position at the next poll
  // means the program moved the pointer.
  std::optional<Point> last_position_;
  // A press this close to the window's gaining the focus is the click that focused it.
  static constexpr uint32_t kFocusClickMs = 100;
  std::optional<uint32_t> focus_gained_ms_;
  uint16_t focusing_buttons_ = 0;  // buttons whose press focused the window: release ignored
  bool let_go_ = false;
};

}  // namespace hosts
