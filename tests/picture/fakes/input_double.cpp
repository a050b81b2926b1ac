// TEST DOUBLE, only linked while this branch lacks the input subsystem's sources: the
// pointer set-up and the button wait as the viewer calls them.

#include "container/fatal.h"
#include "input/input.h"
#include "platform/machine.h"

namespace input {

Input::Input(platform::Machine& machine, screen::Screen& screen, const article::LinkTable& links,
             container::Fatal& fatal)
    : machine_(machine), screen_(screen), links_(links), fatal_(fatal) {}

void Input::set_up_pointer() {
  if (machine_.mouse_reset() == 0) {
    fatal_.exit_with_message(2);
  }
  machine_.set_mouse_position(80, 88);
  machine_.set_mouse_horizontal_range(-1, 639);
  machine_.set_mouse_vertical_range(47, 479);
  machine_.set_mickey_ratio(10, 10);
}

bool Input::is_button_down() {
  if (machine_.mouse_status().buttons != 0) {
    return true;
  }
  return (machine_.memory().read8(0x40, 0x17) & 0x03) != 0;
}

void Input::wait_button_down() {
  while (!is_button_down()) {
  }
}

}  // namespace input
