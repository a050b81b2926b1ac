#pragma once
// The reader's window held by a modal exchange (the program question, the shelf, an offer, a
// notice, the keys' help): the one event loop they share, and how each gives the window back.

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "hosts/sdl/sdl_window.h"

namespace hosts {

// Runs the exchange until `step` or `handle` returns false (it is over), or the window is
// closed (its close, or a quit signal): true then, with the close queued again for the
// reader's next poll. Each turn `step` runs (to draw what changed), the window shows its
// newest frame, and one event is waited for, at most 20 ms so that signals are seen; a window
// event makes the window repaint before `handle` sees it.
bool run_modal(SdlWindow& window, const std::function<bool()>& step,
               const std::function<bool(const SDL_Event&)>& handle);

// F11, or Alt with Enter: full screen on and off.
bool is_fullscreen_key(const SDL_Keysym& key);

// Shows `screen` again, then, unless the exchange ended with a close, waits (a second at
// most) until the keys held (and, with `buttons`, the mouse buttons) are let go of, so that
// the key that ended it reaches nothing behind; a close meanwhile is queued again.
void give_back(SdlWindow& window, const SdlWindow::KeptFrame& screen, bool quit,
               bool buttons = false);

// A close queued for the reader's next poll.
void push_quit();

}  // namespace hosts
