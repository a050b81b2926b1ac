#pragma once
// Whether a window manager looks after the window. Fullscreen is a request to the window
// manager; on an X display without one nobody answers it, and SDL would draw for the whole
// display into a window that kept its size. The reader then makes a borderless window
// covering the display itself.

struct SDL_Window;

namespace platform {

// False only on an X display where no window manager has announced itself (the root
// window's _NET_SUPPORTING_WM_CHECK); true elsewhere.
bool has_window_manager(SDL_Window* window);

}  // namespace platform
