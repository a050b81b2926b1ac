#pragma once
// What SDL does not tell about the window and its window manager.
//
// Whether a window manager looks after the window: fullscreen is a request to the window
// manager; on an X display without one nobody answers it, and SDL would draw for the whole
// display into a window that kept its size. The reader then makes a borderless window
// covering the display itself.

#include <optional>

struct SDL_Window;
union SDL_Event;

namespace hosts {

// False only on an X display where no window manager has announced itself (the root
// window's _NET_SUPPORTING_WM_CHECK); true elsewhere.
bool has_window_manager(SDL_Window* window);

// Whether a window lies fully under others, which SDL does not tell: on X11 the server is
// asked to report the window's visibility, which then comes as SDL's window-system events;
// nothing happens elsewhere. (A compositing window manager keeps every window visible to
// the server, so there only minimising counts.)
void watch_visibility(SDL_Window* window);
// For a window-system event: true when it says the window is now fully covered, false when
// (partly) visible again; nothing for every other event.
std::optional<bool> fully_covered(const SDL_Event& event);

}  // namespace hosts
