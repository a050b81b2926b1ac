#pragma once
// Keys and the wheel for the reader's panel: PgDn, Space and the wheel turned down stand
// for the next-page button, PgUp and the wheel up for the previous-page button, Backspace
// for back and Esc for quit. The host maps its keys and wheel here and queues what it
// gets; the reader's input takes one at a time and plays it as a press and a release of
// that button (input/), so that a disabled button ignores it as it ignores the pointer.
// Shared by every host; host keys are named by their USB HID usage, as in pc_keys.h.

#include <optional>

#include "platform/panel_key_queue.h"

namespace platform {
class InputSink;
}

namespace hosts {

// The panel key of a host key pressed without Ctrl or Alt, or nothing.
std::optional<platform::PanelKey> panel_key_for_usage(int usage);
// The panel key of a wheel turn: `notches` > 0 away from the user (up), < 0 towards.
std::optional<platform::PanelKey> panel_key_for_wheel(int notches);

// A wheel turn handed on as every host hands it: the panel key it stands for, if any.
void hand_on_wheel(platform::InputSink& input, int notches);

}  // namespace hosts
