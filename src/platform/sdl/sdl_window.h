#pragma once
// The window that shows the emulated screen. It opens at the first graphics mode and
// closes when text mode comes back. The frame is shown at 4:3, letterboxed into whatever
// size the window has; the pointer is drawn into the frame at the mode's own resolution,
// as the mouse driver draws it into display memory, so it scales with the picture.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/mapping.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() { close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Opens the window (SDL video is started on first use). False with `error` set when no
  // window can be had.
  bool open(std::string& error);
  void close();
  bool is_open() const { return window_ != nullptr; }
  uint32_t id() const;

  // The height of the current mode in mouse coordinates (its own pixel height).
  void set_mode_height(int height) { mode_height_ = height; }

  void present(const Frame& frame, bool pointer_visible, int pointer_x, int pointer_y);

  // The window's contents were lost (exposed, resized): the next frame is drawn even if
  // it has not changed.
  void invalidate() { needs_redraw_ = true; }

  void toggle_fullscreen();
  // Writes the last presented frame (without the pointer) as the first free
  // vellaxo-NNNN.png in the current directory; reports on standard error.
  void save_screenshot() const;

  // A window position -> mouse coordinates.
  Point window_to_mouse(int wx, int wy) const;
  // Moves the host pointer onto mouse position (x, y), when it is over the window.
  void warp_to_mouse(int x, int y);

 private:
  ImageRect image_in_window() const;

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texture_w_ = 0;
  int texture_h_ = 0;
  int mode_height_ = 480;
  int frame_w_ = 0;
  int frame_h_ = 0;
  std::vector<uint32_t> frame_;  // the last frame presented, for screenshots
  struct Shown {
    bool pointer_visible = false;
    int pointer_x = 0;
    int pointer_y = 0;
    bool operator==(const Shown&) const = default;
  };
  Shown shown_;
  bool needs_redraw_ = true;
};

}  // namespace platform
