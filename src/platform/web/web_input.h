#pragma once
// Browser input -> the emulated machine. The page's event handlers queue what happened
// (pointer positions already mapped to mouse coordinates, buttons, Shift, PC keys); at
// every pointer read the queue is handed to the machine: the position moves the driver's
// pointer, the mouse buttons and the Shift keys are the reader's button, keys go into the
// BIOS keyboard ring. A press and its release that arrive between two reads are seen in two
// reads, as on the desktop. Free of the browser's API, so that the tests run it natively.

#include <cstddef>
#include <cstdint>
#include <deque>

namespace platform {

class InputSink;

struct WebInputEvent {
  enum class Kind : uint8_t { kMove, kButtons, kShift, kKey, kQuit, kReleaseAll };
  Kind kind = Kind::kMove;
  int x = 0;  // kMove: mouse coordinates
  int y = 0;
  uint16_t buttons = 0;     // kButtons: the button bits now held (bit 0 left, 1 right, 2 middle)
  bool left_shift = false;  // kShift: the state of both Shift keys now
  bool right_shift = false;
  uint8_t scan = 0;  // kKey: the PC key
  uint8_t character = 0;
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
  bool drain(InputSink& input);
  // Held buttons and Shift keys, as last handed on.
  uint16_t buttons() const { return buttons_; }

 private:
  static bool is_release(const WebInputEvent& event, uint16_t buttons, bool left, bool right);
  void apply(const WebInputEvent& event, InputSink& input);
  void set_buttons(InputSink& input, uint16_t buttons);
  void set_shift(InputSink& input, bool left, bool right);

  std::deque<WebInputEvent> queue_;
  uint16_t buttons_ = 0;
  bool left_shift_ = false;
  bool right_shift_ = false;
  // Reads of the pointer since the last press was handed on; its release waits until the
  // press has been read kPressReads times (the reader reads the pointer twice a poll).
  static constexpr int kPressReads = 2;
  int reads_since_press_ = kPressReads;
};

}  // namespace platform
