/*
 * Owns the SDL window, renderer and streaming texture that show emulated frames. open starts SDL
 * video on first use, turns away drivers that show nothing, and sizes the window from the
 * display's usable area. close frees all three and forces the next redraw. present keeps a copy of
 * the last frame and pointer state, skips work when nothing changed, and otherwise fills the
 * texture, draws the pointer, and scales the image into a 4:3 rectangle. The same rectangle and
 * mode_height_ map between window and mouse coordinates for window_to_mouse and warp_to_mouse.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/new_file.h"
#include "platform/png.h"
#include "platform/sdl/terminal.h"

namespace platform {
namespace {

constexpr char kTitle[] = "Vellaxo #4";
// Room left on the display for the window's title bar and borders.
constexpr int kDecorationMargin = 64;
constexpr int kMaxScreenshots = 9999;

// SDL falls back to drivers that show nothing when no display is reachable; those count
// only when the user asked for them by SDL_VIDEODRIVER (the tests do).
bool shows_a_window() {
  const std::string_view driver = SDL_GetCurrentVideoDriver();
  if (driver != "offscreen" && driver != "dummy") {
    return true;
  }
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  return asked && std::string_view(asked).find(driver) != std::string_view::npos;
}

}  // namespace

bool SdlWindow::open(std::string& error) {
  if (window_) {
    return true;
  }
  // The hints apply only before the first initialisation; later opens reuse the running subsystem.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");        // ours are in quit_signals
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");      // sharp pixels
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the focusing click counts
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
    if (!shows_a_window()) {
      // Shutting the subsystem down again means the next open retries initialisation instead of
      // reusing the blank driver.
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      error = "no display found";
      return false;
    }
  }
  int scale = 1;
  SDL_Rect usable;
  // Only display 0 is measured; when its bounds cannot be read, the scale stays 1. The margin is
  // taken from the height alone.
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
    scale = default_window_scale(usable.w, usable.h - kDecorationMargin);
  }
  window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kBaseWindowWidth * scale, kBaseWindowHeight * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  // No vsync: the machine paces its frames by its own clock (60 or 70 Hz).
  renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (!renderer_) {
    error = SDL_GetError();
    // close frees the window already created.
    close();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kBaseWindowWidth / 2, kBaseWindowHeight / 2);
  // The host cursor is hidden because present draws the pointer into the image itself.
  SDL_ShowCursor(SDL_DISABLE);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

void SdlWindow::close() {
  if (texture_) {
    SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }
  if (renderer_) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  texture_w_ = texture_h_ = 0;
  // Forces the next present to draw even a frame equal to the last one.
  needs_redraw_ = true;
}

uint32_t SdlWindow::id() const {
  return window_ ? SDL_GetWindowID(window_) : 0;
}

void SdlWindow::present(const Frame& frame, bool pointer_visible, int pointer_x, int pointer_y) {
  // Empty or pixel-less frames are ignored, and the last kept frame stays.
  if (!window_ || frame.width <= 0 || frame.height <= 0 || !frame.pixels) {
    return;
  }
  const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  // A hidden pointer's coordinates are zeroed, so moving it does not force a redraw.
  const Shown shown{pointer_visible, pointer_visible ? pointer_x : 0,
                    pointer_visible ? pointer_y : 0};
  // An unchanged picture is not drawn again: an idle reader then costs next to nothing.
  if (!needs_redraw_ && shown == shown_ && frame.width == frame_w_ && frame.height == frame_h_ &&
      std::equal(frame.pixels, frame.pixels + count, frame_.begin())) {
    return;
  }
  needs_redraw_ = false;
  shown_ = shown;
  frame_w_ = frame.width;
  frame_h_ = frame.height;
  // frame_ never gets the pointer, which is drawn only into the texture, so screenshots show the
  // page without it.
  frame_.assign(frame.pixels, frame.pixels + count);

  // The texture is recreated only on a size change; after a failure the stored size is 0, so the
  // next present tries again.
  if (!texture_ || texture_w_ != frame.width || texture_h_ != frame.height) {
    if (texture_) {
      SDL_DestroyTexture(texture_);
    }
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                 frame.width, frame.height);
    texture_w_ = texture_ ? frame.width : 0;
    texture_h_ = texture_ ? frame.height : 0;
    if (!texture_) {
      return;
    }
  }
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &locked, &pitch) != 0) {
    return;
  }
  auto* pixels = static_cast<uint32_t*>(locked);
  // pitch is in bytes and may exceed a row's width, so rows are copied one by one at stride pixels
  // apart.
  const int stride = pitch / static_cast<int>(sizeof(uint32_t));
  for (int y = 0; y < frame.height; ++y) {
    std::memcpy(pixels + static_cast<size_t>(y) * static_cast<size_t>(stride),
                frame_.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width),
                static_cast<size_t>(frame.width) * sizeof(uint32_t));
  }
  if (pointer_visible) {
    const Point hot = mouse_to_frame(frame.width, frame.height, mode_height_, pointer_x, pointer_y);
    draw_pointer(pixels, frame.width, frame.height, stride, hot.x, hot.y);
  }
  SDL_UnlockTexture(texture_);

  int out_w = 0;
  int out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  // Fits to the renderer's output size, while image_in_window uses SDL_GetWindowSize.
  const ImageRect image = fit_image_4_3(out_w, out_h);
  const SDL_Rect dest{image.x, image.y, image.w, image.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  // Clearing first leaves black bars around the 4:3 image.
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

void SdlWindow::toggle_fullscreen() {
  if (!window_) {
    return;
  }
  // The output size changes, so the unchanged frame must still be drawn again.
  needs_redraw_ = true;
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  // Toggles between windowed mode and desktop fullscreen.
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlWindow::save_screenshot() const {
  if (frame_.empty()) {
    return;
  }
  std::vector<uint8_t> png;
  std::string error;
  if (!encode_png_rgb(frame_w_, frame_h_, frame_.data(), png, &error)) {
    write_all(STDERR_FILENO, "vellaxo: cannot make a screenshot: " + error + "\n");
    return;
  }
  // Each screenshot is a new file, created whole, never through a link the folder holds;
  // a name taken by anything, a link pointing nowhere included, is skipped.
  for (int n = 1; n <= kMaxScreenshots; ++n) {
    const std::filesystem::path path = screenshot_name(n);
    const int err = create_new_file(path, png);
    if (err == EEXIST) {
      continue;
    }
    if (err == 0) {
      write_all(STDERR_FILENO, "vellaxo: screenshot " + path.string() + "\n");
    } else {
      write_all(STDERR_FILENO,
                "vellaxo: cannot write " + path.string() + ": " + std::strerror(err) + "\n");
    }
    return;
  }
  write_all(STDERR_FILENO, "vellaxo: no free screenshot name left\n");
}

ImageRect SdlWindow::image_in_window() const {
  int w = 0;
  int h = 0;
  // In window units, matching the coordinates of SDL mouse events and SDL_WarpMouseInWindow.
  SDL_GetWindowSize(window_, &w, &h);
  return fit_image_4_3(w, h);
}

Point SdlWindow::window_to_mouse(int wx, int wy) const {
  if (!window_) {
    return {};
  }
  return platform::window_to_mouse(image_in_window(), mode_height_, wx, wy);
}

void SdlWindow::warp_to_mouse(int x, int y) {
  if (!window_ || SDL_GetMouseFocus() != window_) {
    return;  // never pull the host pointer away from another window
  }
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Point p = mouse_to_window(image_in_window(), mode_height_, x, y);
  // max(…, 0) keeps the clamp range valid for a zero-sized window; for example, w = 0 clamps x to
  // 0.
  SDL_WarpMouseInWindow(window_, std::clamp(p.x, 0, std::max(w - 1, 0)),
                        std::clamp(p.y, 0, std::max(h - 1, 0)));
}

}  // namespace platform
