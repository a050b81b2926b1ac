// TEST DOUBLE, only linked while this branch lacks the screen subsystem's sources: the
// reader-screen build as the viewer calls it (fade out, mode 12h, black, identity
// registers; no drawing).

#include "platform/machine.h"
#include "screen/palette.h"
#include "screen/screen.h"

namespace screen {

Screen::Screen(platform::Machine& machine, Palette& palette)
    : machine_(machine), palette_(palette) {}

void Screen::build_reader_screen() {
  palette_.fade_to_black();
  machine_.set_video_mode(0x12);
  palette_.set_black();
  palette_.set_identity_attributes();
}

}  // namespace screen
