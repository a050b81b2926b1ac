#pragma once
// Browser input -> the emulated machine. The page's event handlers queue what happened
// (pointer positions already mapped to mouse coordinates, buttons, Shift, PC keys); at
// every pointer read the queue is handed to the machine: the position moves the driver's
// pointer, the mouse buttons and the Shift keys are the reader's button, keys and the wheel
// are handed on as the desktop hands them (panel keys, the BIOS keyboard ring). A press and its
// release that arrive between two reads are seen in two reads, as on the desktop. Free of the
// browser's API, so that the tests run it natively.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "hosts/panel_keys.h"
#include "hosts/press_latch.h"

namespace platform {
class InputSink;
}

namespace hosts {

struct WebInputEvent {
  enum class Kind : uint8_t { kMove, kButtons, kShift, kKey, kWheel, kPanel, kReleaseAll };
  Kind kind = Kind::kMove;
  int x = 0;  // kMove: mouse coordinates
  int y = 0;
  uint16_t buttons = 0;     // kButtons: the button bits now held (bit 0 left, 1 right, 2 middle)
  bool left_shift = false;  // kShift: the state of both Shift keys now
  bool right_shift = false;
  int usage = 0;       // kKey: the key's USB HID usage (pc_keys.h), pressed with Shift
  bool shift = false;  //   or not (the page hands on no key with Ctrl or Alt)
  int notches = 0;     // kWheel: > 0 away from the user (up), < 0 towards
  platform::PanelKey panel = platform::PanelKey::kNextPage;  // kPanel: a panel button (a swipe)
};

// The page's wheel deltas as notches: a mouse wheel's notch is one, a touchpad's small
// deltas add up to one, so that a swipe turns a page or two, not a page per event.
class WheelNotches {
 public:
  static constexpr double kNotchPixels = 50;
  // `delta_y` > 0 scrolls down (towards the user), in pixels, lines or pages (`mode` 0, 1,
  // 2, as WheelEvent.deltaMode); at most one notch is returned per event.
  int add(double delta_y, int mode);

 private:
  double pixels_ = 0;  // towards the user
};

class WebInput {
 public:
  // Bounded: a page that is not polled (a long fade) cannot pile up events without end.
  static constexpr size_t kMaxQueued = 256;

  void push(const WebInputEvent& event);
  bool pending() const { return !queue_.empty(); }
  // The machine reads the pointer: once per read, before draining.
  void start_read();
  // Hands queued events to the machine, stopping before a release while the press that
  // came before it has not yet been read twice. True when it handed any.
  bool drain(platform::InputSink& input);
  // Held buttons and Shift keys, as last handed on.
  uint16_t buttons() const { return buttons_; }

 private:
  static bool is_release(const WebInputEvent& event, uint16_t buttons, bool left, bool right);
  void apply(const WebInputEvent& event, platform::InputSink& input);
  void set_buttons(platform::InputSink& input, uint16_t buttons);
  void set_shift(platform::InputSink& input, bool left, bool right);

  std::deque<WebInputEvent> queue_;
  uint16_t buttons_ = 0;
  bool left_shift_ = false;
  bool right_shift_ = false;
  PressLatch latch_;  // a release waits until the press before it has been read twice
};

}  // namespace hosts
