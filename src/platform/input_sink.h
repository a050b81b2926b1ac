#pragma once
// What a host may do to the emulated machine's input, and all it gets to see of the
// machine, when the machine reads the pointer (Host::poll_input): move the pointer, set the
// mouse buttons and the Shift keys, queue a key in the BIOS keyboard ring, queue a panel
// key, ask the reader to end. Every change that reaches the machine is counted here, so
// the machine knows whether its next read may find something new.

#include <cstdint>

namespace platform {

class MouseDriver;
class BiosKeyboard;
class PanelKeyQueue;
class Vga;
enum class PanelKey : uint8_t;

class InputSink {
 public:
  InputSink(MouseDriver& mouse, BiosKeyboard& keyboard, PanelKeyQueue& panel_keys, const Vga& vga)
      : mouse_(mouse), keyboard_(keyboard), panel_keys_(panel_keys), vga_(vga) {}
  InputSink(const InputSink&) = delete;
  InputSink& operator=(const InputSink&) = delete;

  // Where the mouse driver's pointer stands, in mouse coordinates (640 wide). The program
  // may move it itself; a host with a pointer of its own follows.
  int pointer_x() const;
  int pointer_y() const;
  // The host pointer moved to (x, y) in mouse coordinates; the driver clips it to its range.
  void move_pointer(int x, int y);
  // Bit 0 left, bit 1 right, bit 2 middle.
  void set_buttons(uint16_t buttons);
  void set_shift(bool left, bool right);
  // One key press, queued as the BIOS would queue it (scan code and character code).
  void key(uint8_t scan_code, uint8_t character);
  // A key or wheel turn that stands for a panel button (panel_keys.h).
  void panel_key(PanelKey key);
  // The user asked the reader to end (the window closed, Ctrl+C, SIGTERM): it ends as its
  // quit button does at its next poll.
  void request_quit();
  bool quit_requested() const { return quit_requested_; }

  // Whether the program waits for the button to go on (a picture on screen): a host may
  // then take the keys that mean "go on" (Enter, Space, Esc) for a press of the button.
  // Set by the machine around the wait; never while the reader screen takes its keys.
  bool button_awaited() const { return button_awaited_; }
  void set_button_awaited(bool awaited) { button_awaited_ = awaited; }

  // The frame period of the current video mode.
  uint64_t frame_period_us() const;

  // When the machine next has something to do whatever the input (a frame to show), on the
  // host's clock, set by the machine before each read: an idle host may wait for an event
  // until then. kNoTick: nothing is owed, and the host may wait until an event comes.
  static constexpr uint64_t kNoTick = UINT64_MAX;
  uint64_t next_tick_us() const { return next_tick_us_; }
  void set_next_tick_us(uint64_t t_us) { next_tick_us_ = t_us; }

  // Bumped by every change above.
  uint64_t generation() const { return generation_; }

 private:
  MouseDriver& mouse_;
  BiosKeyboard& keyboard_;
  PanelKeyQueue& panel_keys_;
  const Vga& vga_;
  bool quit_requested_ = false;
  bool button_awaited_ = false;
  uint64_t generation_ = 0;
  uint64_t next_tick_us_ = 0;
};

}  // namespace platform
