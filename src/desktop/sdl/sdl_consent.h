#pragma once
// The question before a program of a program link runs (desktop/consent_dialog.h), asked
// in the window over the screen it shows, with the host's keys and mouse, until answered.
// The screen is given back as it was, and keys held down when the answer came are let go
// of before the reader sees its input again, so that their repeats reach nothing.

#include <string>
#include <vector>

#include "desktop/key_bindings.h"
#include "desktop/program_consent.h"

namespace hosts {
class SdlWindow;
}  // namespace hosts

namespace desktop {

// The fullscreen keys of `keys` work meanwhile.
ConsentOutcome ask_in_window(hosts::SdlWindow& window, const hosts::ProgramQuestion& question,
                             const KeyBindings& keys);

// A short notice over the screen (desktop/consent_dialog.h: draw_notice), until a key or a
// button is pressed or a few seconds have passed; the screen is then given back as it was.
void show_notice_in_window(hosts::SdlWindow& window, const std::vector<std::string>& lines);

}  // namespace desktop
