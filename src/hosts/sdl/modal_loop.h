#pragma once
// The reader's window held by a modal exchange (the program question, the shelf, an offer, a
// notice, the keys' help): the one event loop they share, and how each gives the window back.

#include <SDL.h>

#include <cstdint>
#include <functional>

#include "hosts/host_deadlines.h"
#include "hosts/sdl/sdl_window.h"

namespace hosts {

// Runs the exchange until `step` or `handle` returns false (it is over), or the window is
// closed (its close, or a quit signal): true then, with the close queued again for the
// reader's next poll. Each turn `step` runs (to draw what changed), the window shows its
// newest frame, and one event is waited for (a quit signal ends the wait: event_wake.h),
// but no longer than the first of `deadlines` (on modal_now_us's clock; none given: only
// the screen saver's); a window event makes the window repaint before `handle` sees it.
bool run_modal(SdlWindow& window, const std::function<bool()>& step,
               const std::function<bool(const SDL_Event&)>& handle,
               const std::function<HostDeadlines()>& deadlines = {});

// The clock of the modal exchanges' deadlines, in microseconds: SDL's, as the events' times.
uint64_t modal_now_us();

// Shows `screen` again, then, unless the exchange ended with a close, waits (a second at
// most) until the keys held (and, with `buttons`, the mouse buttons) are let go of, so that
// the key that ended it reaches nothing behind; a close meanwhile is queued again.
void give_back(SdlWindow& window, const SdlWindow::KeptFrame& screen, bool quit,
               bool buttons = false);

// A close queued for the reader's next poll.
void push_quit();

}  // namespace hosts
