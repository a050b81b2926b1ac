#include "hosts/sdl/sdl_window.h"

#include "hosts/reading_view.h"

#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "hosts/sdl/monotonic_clock.h"
#include "hosts/sdl/screenshots.h"
#include "hosts/sdl/terminal.h"
#include "hosts/sdl/window_manager.h"

namespace hosts {
namespace {

constexpr char kTitle[] = "Vellaxo #4";
// Room left on the display for the window's title bar and borders.
constexpr int kDecorationMargin = 64;
// Where the display does not tell its refresh rate.
constexpr uint64_t kDefaultRefreshPeriodUs = 1000000 / 60;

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
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");        // ours are in quit_signals
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "0");  // the focusing click is no press
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = SDL_GetError();
      return false;
    }
    if (!shows_a_window()) {
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      error = "no display found";
      return false;
    }
    // On X11 the window's pixels are a shared-memory image put to the server by the
    // rectangle; elsewhere (Wayland, KMS) SDL keeps them in a texture of its renderer.
    if (std::string_view(SDL_GetCurrentVideoDriver()) == "x11") {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
  }
  int width = geometry_.width;
  int height = geometry_.height;
  SDL_Rect usable;
  if (width < kBaseWindowWidth / 2 || height < kBaseWindowHeight / 2) {
    int scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      scale = default_window_scale(usable.w, usable.h - kDecorationMargin);
    }
    width = kBaseWindowWidth * scale;
    height = kBaseWindowHeight * scale;
  }
  // A size or place kept from another display, or edited by hand, is brought onto one.
  std::vector<ImageRect> displays;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    if (SDL_GetDisplayUsableBounds(i, &usable) == 0 && usable.w > 0 && usable.h > 0) {
      displays.push_back({usable.x, usable.y, usable.w, usable.h});
    }
  }
  const WindowPlace place = fit_window_to_displays(
      {{geometry_.x, geometry_.y, width, height}, geometry_.has_position}, displays);
  width = place.rect.w;
  height = place.rect.h;
  const int x = place.placed ? place.rect.x : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const int y = place.placed ? place.rect.y : static_cast<int>(SDL_WINDOWPOS_CENTERED);
  // Drawn through the window's own pixels, not a GPU renderer: the window is made once with
  // the flags it keeps (a renderer would make it again for OpenGL), and a change is handed
  // to the display as the rectangle that changed.
  window_ = SDL_CreateWindow(kTitle, x, y, width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (!window_) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kBaseWindowWidth / 2, kBaseWindowHeight / 2);
  // Characters come as text (the dialog's digits, the shelf's line, on any layout). SDL
  // starts text input by itself on X11 but not on Wayland, where no text would come.
  SDL_StartTextInput();
  watch_visibility(window_);
  covered_ = false;
  SDL_ShowCursor(SDL_DISABLE);
  covering_display_ = false;
  if (geometry_.fullscreen) {
    set_fullscreen(true);
  }
  needs_redraw_ = true;
  return true;
}

void SdlWindow::set_title_note(const std::string& note) {
  if (window_ != nullptr) {
    SDL_SetWindowTitle(window_,
                       note.empty() ? kTitle : (std::string(kTitle) + " - " + note).c_str());
  }
}

WindowGeometry SdlWindow::current_geometry() const {
  WindowGeometry g = geometry_;
  if (!window_) {
    return g;
  }
  const uint32_t flags = SDL_GetWindowFlags(window_);
  g.fullscreen = fullscreen();
  if (!g.fullscreen && (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) == 0) {
    SDL_GetWindowSize(window_, &g.width, &g.height);
    SDL_GetWindowPosition(window_, &g.x, &g.y);
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0) {
      g.x -= left;  // the frame's place, as the window manager places it
      g.y -= top;
    }
    g.has_position = true;
    if (const char* name = SDL_GetDisplayName(SDL_GetWindowDisplayIndex(window_))) {
      g.display = name;
    }
  }
  return g;
}

void SdlWindow::remember_geometry() {
  geometry_ = current_geometry();
}

void SdlWindow::close() {
  remember_geometry();
  if (window_) {
    SDL_DestroyWindow(window_);  // its pixels go with it
    window_ = nullptr;
  }
  painter_ = WindowPainter{};
  needs_redraw_ = true;
}

bool SdlWindow::hidden() const {
  return window_ != nullptr && (covered_ || (SDL_GetWindowFlags(window_) &
                                             (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0);
}

void SdlWindow::set_covered(bool covered) {
  if (covered_ && !covered) {
    needs_redraw_ = true;  // seen again: drawn whole
  }
  covered_ = covered;
}

uint32_t SdlWindow::id() const {
  return window_ ? SDL_GetWindowID(window_) : 0;
}

uint64_t SdlWindow::refresh_period_us() const {
  SDL_DisplayMode mode{};
  const int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
  if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
    return 1000000u / static_cast<uint64_t>(mode.refresh_rate);
  }
  return kDefaultRefreshPeriodUs;
}

void SdlWindow::present(const platform::Frame& frame, bool pointer_visible, int pointer_x,
                        int pointer_y) {
  if (!window_ || frame.width <= 0 || frame.height <= 0 || !frame.pixels) {
    return;
  }
  const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  const Shown shown{pointer_visible, pointer_visible ? pointer_x : 0,
                    pointer_visible ? pointer_y : 0};
  // An unchanged picture is not drawn again: an idle reader then costs next to nothing.
  if (shown == shown_ && frame.width == frame_w_ && frame.height == frame_h_ &&
      std::equal(frame.pixels, frame.pixels + count, frame_.begin())) {
    return;
  }
  shown_ = shown;
  frame_w_ = frame.width;
  frame_h_ = frame.height;
  frame_.assign(frame.pixels, frame.pixels + count);
  frame_pending_ = true;
}

uint64_t SdlWindow::flush_due_us() const {
  if (!window_ || (!frame_pending_ && !needs_redraw_) || frame_.empty() || hidden()) {
    return UINT64_MAX;
  }
  return needs_redraw_ ? 0 : next_show_us_;
}

void SdlWindow::flush(uint64_t wait_end_us) {
  if (flush_due_us() == UINT64_MAX) {
    return;
  }
  const uint64_t now = monotonic_us();
  if (!needs_redraw_ && now < next_show_us_) {
    return;  // shown within this refresh already: the newest frame waits for the next
  }
  if (!needs_redraw_ && wait_end_us != 0) {
    const uint64_t room = wait_end_us > now ? wait_end_us - now : 0;
    if (show_cost_us(now) > room + kOverrunUs) {
      return;  // would hold the machine past its wait: shown at a later one
    }
  }
  if (!draw()) {
    return;
  }
  frame_pending_ = false;
  needs_redraw_ = false;
  ++shown_frames_;
  const uint64_t done = monotonic_us();
  const uint64_t took = done - now;
  show_costs_[show_count_++ % show_costs_.size()] = took;
  last_shown_us_ = done;
  // At least one refresh apart, and never more than half the time spent showing.
  next_show_us_ = done + std::max(refresh_period_us(), took);
}

uint64_t SdlWindow::show_cost_us(uint64_t now) const {
  const size_t n = std::min(show_count_, show_costs_.size());
  if (n == 0) {
    return 0;
  }
  // Halved for each kCostHalfLifeUs without a showing, so that slow showings long ago (the
  // first ones, or the system busy then) do not keep every later frame back.
  const uint64_t halvings = (now - std::min(now, last_shown_us_)) / kCostHalfLifeUs;
  const uint64_t cost = *std::min_element(show_costs_.begin(), show_costs_.begin() + n);
  return halvings >= 63 ? 0 : cost >> halvings;
}

bool SdlWindow::draw() {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) {
    return false;
  }
  if (surface->w != cost_w_ || surface->h != cost_h_) {
    cost_w_ = surface->w;  // another size costs another time: measured afresh
    cost_h_ = surface->h;
    show_count_ = 0;
  }
  // The window's pixels were made anew (resized, fullscreen): painted whole.
  const bool whole = needs_redraw_ || surface != surface_ || surface->pixels != surface_pixels_;
  surface_ = surface;
  surface_pixels_ = surface->pixels;

  // The frame with the pointer drawn into it at the mode's own resolution, as the mouse
  // driver draws it into display memory.
  composite_ = frame_;
  Point hot = mouse_to_frame(frame_w_, frame_h_, mode_height_, shown_.pointer_x, shown_.pointer_y);
  if (text_page_ && high_contrast_) {
    apply_high_contrast(composite_.data(), frame_w_, frame_h_);
  }
  if (text_page_ && magnifier_) {
    magnified_.resize(composite_.size());
    const MagnifiedPoint at =
        magnify(composite_.data(), magnified_.data(), frame_w_, frame_h_, hot.x, hot.y);
    composite_.swap(magnified_);
    hot = {at.x, at.y};
  }
  if (shown_.pointer_visible) {
    draw_pointer(composite_.data(), frame_w_, frame_h_, frame_w_, hot.x, hot.y);
  }

  const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000u &&
                      surface->format->Gmask == 0x00FF00u && surface->format->Bmask == 0x0000FFu;
  std::optional<ImageRect> painted;
  if (direct) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
      return false;
    }
    const PaintTarget target{static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                             surface->pitch / 4};
    painted = painter_.paint(composite_.data(), frame_w_, frame_h_, scale_, target, whole);
    if (SDL_MUSTLOCK(surface)) {
      SDL_UnlockSurface(surface);
    }
  } else {
    // Another pixel format: painted into pixels of our own and converted by SDL.
    canvas_.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    const PaintTarget target{canvas_.data(), surface->w, surface->h, surface->w};
    painted = painter_.paint(composite_.data(), frame_w_, frame_h_, scale_, target, whole);
    if (painted) {
      SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormatFrom(
          canvas_.data(), surface->w, surface->h, 32, surface->w * 4, SDL_PIXELFORMAT_RGB888);
      if (canvas) {
        SDL_Rect r{painted->x, painted->y, painted->w, painted->h};
        SDL_BlitSurface(canvas, &r, surface, &r);
        SDL_FreeSurface(canvas);
      }
    }
  }
  if (painted) {
    const SDL_Rect r{painted->x, painted->y, painted->w, painted->h};
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }
  return true;
}

void SdlWindow::toggle_fullscreen() {
  if (!window_) {
    return;
  }
  needs_redraw_ = true;
  const bool full = fullscreen();
  if (!full) {
    remember_geometry();  // the size and place to come back to
  }
  set_fullscreen(!full);
  geometry_.fullscreen = !full;
  flush();
}

bool SdlWindow::fullscreen() const {
  return window_ &&
         (covering_display_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0);
}

void SdlWindow::set_fullscreen(bool on) {
  needs_redraw_ = true;
  if (!covering_display_ && has_window_manager(window_)) {
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    return;
  }
  covering_display_ = on;
  if (on) {
    SDL_Rect bounds{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) {
      covering_display_ = false;
      return;
    }
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
    SDL_RaiseWindow(window_);
    return;
  }
  SDL_SetWindowBordered(window_, SDL_TRUE);
  if (geometry_.width > 0 && geometry_.height > 0) {
    SDL_SetWindowSize(window_, geometry_.width, geometry_.height);
  }
  if (geometry_.has_position) {
    SDL_SetWindowPosition(window_, geometry_.x, geometry_.y);
  }
}

void SdlWindow::save_screenshot() const {
  if (frame_.empty()) {
    return;
  }
  os::write_all(STDERR_FILENO, hosts::save_screenshot(frame_.data(), frame_w_, frame_h_,
                                                      screenshot_folders(), screenshot_43_));
}

ImageRect SdlWindow::image_in_window() const {
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return place_image(scale_, w, h).image;
}

Point SdlWindow::window_to_mouse(int wx, int wy) const {
  if (!window_) {
    return {};
  }
  return hosts::window_to_mouse(image_in_window(), mode_height_, wx, wy);
}

void SdlWindow::warp_to_mouse(int x, int y) {
  if (!window_ || SDL_GetMouseFocus() != window_) {
    return;  // never pull the host pointer away from another window
  }
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Point p = mouse_to_window(image_in_window(), mode_height_, x, y);
  SDL_WarpMouseInWindow(window_, std::clamp(p.x, 0, std::max(w - 1, 0)),
                        std::clamp(p.y, 0, std::max(h - 1, 0)));
}

}  // namespace hosts
