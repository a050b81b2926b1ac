#pragma once
// Host keys -> PC keys as the BIOS keyboard interrupt queues them: a set-1 scan code and
// a character code. Host keys are named by their USB HID keyboard usage, the position on
// the keyboard whatever its layout (SDL's scan codes are these numbers). Characters follow
// the US layout; the reader itself looks only at the scan codes of the arrow keys
// (48h Up, 4Bh Left, 4Dh Right, 50h Down).

#include <cstdint>
#include <optional>

#include "hosts/usb_keys.h"

namespace platform {
class InputSink;
}

namespace hosts {

struct PcKey {
  uint8_t scan = 0;
  uint8_t character = 0;
};

struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool caps_lock = false;
  bool num_lock = false;
};

// The PC key for a host key, or nothing for keys that queue nothing (the Shift, Ctrl and
// Alt keys, the lock keys, keys the PC keyboard lacks).
std::optional<PcKey> pc_key_for_usage(int usage, KeyModifiers modifiers);

// Whether a host key means anything to the reader: a PC key or a panel key.
bool reader_key(int usage, KeyModifiers modifiers);

// A host key pressed (a repeat too), handed on as every host hands it: the panel key it
// stands for when neither Ctrl nor Alt is held (panel_keys.h), and the PC key it types.
void hand_on_host_key(platform::InputSink& input, int usage, KeyModifiers modifiers);

}  // namespace hosts
