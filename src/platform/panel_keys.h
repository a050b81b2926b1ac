#pragma once
// Keys and the wheel for the reader's panel: PgDn, Space and the wheel turned down stand
// for the next-page button, PgUp and the wheel up for the previous-page button, Backspace
// for back and Esc for quit. The host maps its keys and wheel here and queues what it
// gets; the reader's input takes one at a time and plays it as a press and a release of
// that button (input/), so that a disabled button ignores it as it ignores the pointer.
// Shared by every host; host keys are named by their USB HID usage, as in pc_keys.h.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

enum class PanelKey : uint8_t { kPreviousPage, kNextPage, kBack, kQuit };

// The panel key of a host key pressed without Ctrl or Alt, or nothing.
std::optional<PanelKey> panel_key_for_usage(int usage);
// The panel key of a wheel turn: `notches` > 0 away from the user (up), < 0 towards.
std::optional<PanelKey> panel_key_for_wheel(int notches);

class InputSink;
// A wheel turn handed on as every host hands it: the panel key it stands for, if any.
void hand_on_wheel(InputSink& input, int notches);

// The panel keys waiting for the reader, oldest first. A key that finds the queue full is
// dropped, so that a long spin of the wheel turns a few pages, not dozens.
class PanelKeyQueue {
 public:
  static constexpr size_t kCapacity = 4;

  void push(PanelKey key);
  std::optional<PanelKey> take();
  void clear() { count_ = 0; }
  bool empty() const { return count_ == 0; }

 private:
  std::array<PanelKey, kCapacity> keys_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

}  // namespace platform
