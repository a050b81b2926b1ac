#pragma once
// The question before a program of a program link runs (programs/consent_dialog.h), asked
// in the window over the screen it shows, with the host's keys and mouse, until answered.
// The screen is given back as it was, and keys held down when the answer came are let go
// of before the reader sees its input again, so that their repeats reach nothing.

#include "hosts/program_consent.h"

namespace hosts {

class SdlWindow;

struct ConsentOutcome {
  ProgramAnswer answer;  // Cancel when the window closed or a signal asked to quit
  bool quit = false;     // the window's closing was asked for meanwhile
};

ConsentOutcome ask_in_window(SdlWindow& window, const ProgramQuestion& question);

}  // namespace hosts
