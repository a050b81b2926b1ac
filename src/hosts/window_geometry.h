#pragma once
// Where and how big the desktop's window opens, as the settings keep it between runs: free of
// SDL, so that the settings value can hold it without including the backend.

#include <string>

namespace hosts {

// Where and how the window opens; a width of 0 picks the largest whole multiple of 640 x 480
// that fits the display, and an unset place lets the system choose. The size is the
// window's inside; the place is that of its outside, the window manager's frame included,
// which is what a window manager places when asked for a place: kept and asked for again,
// it does not drift by the frame's size at every run.
struct WindowGeometry {
  int width = 0;
  int height = 0;
  bool has_position = false;
  int x = 0;
  int y = 0;
  bool fullscreen = false;
  std::string display;  // the name of the display the window was on; empty: not known
  bool operator==(const WindowGeometry&) const = default;
};

}  // namespace hosts
