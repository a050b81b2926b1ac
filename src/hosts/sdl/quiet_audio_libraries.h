#pragma once
// The sound libraries SDL loads print their own complaints on standard error (ALSA's
// configuration walk prints eight lines when there is no sound card or server), ahead of the
// reader's one line about it. Unless VX_DEBUG asks for them, they are kept off the terminal.

namespace hosts {

// Call before SDL's audio starts: the library is loaded here and its error handler silenced,
// so that SDL's own loading of it finds the same, quiet copy. Nothing happens when the
// library is not there or VX_DEBUG is set to anything but empty or 0.
void quiet_audio_libraries();

}  // namespace hosts
