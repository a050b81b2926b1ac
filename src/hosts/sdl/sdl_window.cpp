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
#include "hosts/sdl/window_manager.h"
#include "os/write_all.h"

namespace hosts {
namespace {

constexpr char kTitle[] = "Vellaxo #4";
// Room left on the display for the window's title bar and borders.
constexpr int kDecorationMargin = 64;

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
  owed_ = false;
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
  owed_ = false;
  remember_geometry();
  if (window_) {
    SDL_DestroyWindow(window_);  // its pixels go with it
    window_ = nullptr;
  }
  painter_ = WindowPainter{};
  needs_redraw_ = true;
}

uint64_t SdlWindow::screen_saver_due_us(uint64_t now_us) {
  constexpr uint64_t kScreenSaverUs = 30000000;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool x11 = driver != nullptr && std::string_view(driver) == "x11";
  return x11 && !SDL_IsScreenSaverEnabled() ? now_us + kScreenSaverUs : UINT64_MAX;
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

namespace {

// The smallest rectangle holding both; an empty one (w or h 0) adds nothing.
ImageRect bounding(const ImageRect& a, const ImageRect& b) {
  if (a.w <= 0 || a.h <= 0) {
    return b;
  }
  if (b.w <= 0 || b.h <= 0) {
    return a;
  }
  const int x0 = std::min(a.x, b.x);
  const int y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w);
  const int y1 = std::max(a.y + a.h, b.y + b.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

void SdlWindow::present(const platform::Frame& frame, bool pointer_visible, int pointer_x,
                        int pointer_y, uint64_t due_us) {
  if ((!window_ && !owed_) || frame.width <= 0 || frame.height <= 0 || !frame.pixels) {
    frame_serial_ = 0;  // the next numbered frame is not known to follow what is kept
    return;
  }
  const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  const Shown shown{pointer_visible, pointer_visible ? pointer_x : 0,
                    pointer_visible ? pointer_y : 0};
  const bool same_size =
      frame.width == frame_w_ && frame.height == frame_h_ && frame_.size() == count;
  ImageRect changed{0, 0, frame.width, frame.height};
  if (same_size && frame.serial != 0 && frame.serial == frame_serial_ + 1) {
    // The next frame of the same source: only its changed part can differ from what is kept.
    const platform::FrameRect& c = frame.changed;
    const int x0 = std::clamp(c.x, 0, frame.width);
    const int x1 = std::clamp(c.x + c.w, x0, frame.width);
    const int y0 = std::clamp(c.y, 0, frame.height);
    const int y1 = std::clamp(c.y + c.h, y0, frame.height);
    changed = {x0, y0, x1 - x0, y1 - y0};
    for (int y = y0; y < y1; ++y) {
      const size_t at =
          static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x0);
      std::copy(frame.pixels + at, frame.pixels + at + (x1 - x0),
                frame_.begin() + static_cast<ptrdiff_t>(at));
    }
  } else if (same_size && std::equal(frame.pixels, frame.pixels + count, frame_.begin())) {
    changed = {};
  } else {
    frame_w_ = frame.width;
    frame_h_ = frame.height;
    frame_.assign(frame.pixels, frame.pixels + count);
    if (!same_size) {
      whole_ = true;
    }
  }
  frame_serial_ = frame.serial;
  // An unchanged picture is not drawn again: an idle reader then costs next to nothing.
  if ((changed.w <= 0 || changed.h <= 0) && shown == shown_) {
    return;
  }
  changed_ = bounding(changed_, changed);
  shown_ = shown;
  frame_pending_ = true;
  due_us_ = due_us;
}

uint64_t SdlWindow::flush_due_us() const {
  if (!window_ || (!frame_pending_ && !needs_redraw_) || frame_.empty() || hidden()) {
    return UINT64_MAX;
  }
  return needs_redraw_ ? 0 : due_us_;
}

void SdlWindow::flush() {
  if (prepare()) {
    show_prepared();
  }
}

ImageRect SdlWindow::compose_area() const {
  const ImageRect all{0, 0, frame_w_, frame_h_};
  if (whole_ || needs_redraw_ || (text_page_ && (high_contrast_ || magnifier_))) {
    return all;
  }
  ImageRect area = changed_;
  // The pointer where it was drawn and where it is now: the frame under the old one comes
  // back, the new one is drawn over what is there.
  const auto pointer_rect = [this](const Shown& p) {
    const Point hot = mouse_to_frame(frame_w_, frame_h_, mode_height_, p.pointer_x, p.pointer_y);
    return ImageRect{hot.x, hot.y, kPointerWidth, kPointerHeight};
  };
  const auto meets = [](const ImageRect& a, const ImageRect& b) {
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w &&
           a.y < b.y + b.h && b.y < a.y + a.h;
  };
  const bool moved = !(composed_pointer_ == shown_);
  if (composed_pointer_.pointer_visible && moved) {
    area = bounding(area, pointer_rect(composed_pointer_));
  }
  // The pointer is drawn again when it moved or the frame changed under it.
  if (shown_.pointer_visible && (moved || meets(area, pointer_rect(shown_)))) {
    area = bounding(area, pointer_rect(shown_));
  }
  const int x0 = std::clamp(area.x, 0, frame_w_);
  const int y0 = std::clamp(area.y, 0, frame_h_);
  const int x1 = std::clamp(area.x + area.w, x0, frame_w_);
  const int y1 = std::clamp(area.y + area.h, y0, frame_h_);
  return {x0, y0, x1 - x0, y1 - y0};
}

bool SdlWindow::prepare() {
  if (flush_due_us() == UINT64_MAX) {
    return false;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (!surface) {
    return false;
  }
  // The window's pixels were made anew (resized, fullscreen): painted whole.
  const bool whole = needs_redraw_ || whole_ || surface != surface_ ||
                     surface->pixels != surface_pixels_ || composite_.size() != frame_.size();
  surface_ = surface;
  surface_pixels_ = surface->pixels;
  whole_ = whole;

  // The frame with the pointer drawn into it at the mode's own resolution, as the mouse
  // driver draws it into display memory; made again only where it changed.
  const ImageRect area = compose_area();
  if (composite_.size() != frame_.size()) {
    composite_ = frame_;
  } else {
    for (int y = area.y; y < area.y + area.h; ++y) {
      const size_t at =
          static_cast<size_t>(y) * static_cast<size_t>(frame_w_) + static_cast<size_t>(area.x);
      std::copy(frame_.begin() + static_cast<ptrdiff_t>(at),
                frame_.begin() + static_cast<ptrdiff_t>(at) + area.w,
                composite_.begin() + static_cast<ptrdiff_t>(at));
    }
  }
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
  composed_pointer_ = shown_;
  changed_ = {};

  const bool direct = surface->format->BytesPerPixel == 4 && surface->format->Rmask == 0xFF0000u &&
                      surface->format->Gmask == 0x00FF00u && surface->format->Bmask == 0x0000FFu;
  std::optional<ImageRect> painted;
  if (direct) {
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
      return false;
    }
    const PaintTarget target{static_cast<uint32_t*>(surface->pixels), surface->w, surface->h,
                             surface->pitch / 4};
    painted = painter_.paint(composite_.data(), frame_w_, frame_h_, scale_, target, whole, area);
    if (SDL_MUSTLOCK(surface)) {
      SDL_UnlockSurface(surface);
    }
  } else {
    // Another pixel format: painted into pixels of our own and converted by SDL.
    canvas_.resize(static_cast<size_t>(surface->w) * static_cast<size_t>(surface->h));
    const PaintTarget target{canvas_.data(), surface->w, surface->h, surface->w};
    painted = painter_.paint(composite_.data(), frame_w_, frame_h_, scale_, target, whole, area);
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
  frame_pending_ = false;
  needs_redraw_ = false;
  whole_ = false;
  if (!painted) {
    return false;  // nothing the window shows changed
  }
  prepared_ = prepared_ ? bounding(*prepared_, *painted) : *painted;
  return true;
}

void SdlWindow::show_prepared() {
  if (!prepared_ || !window_) {
    return;
  }
  const SDL_Rect r{prepared_->x, prepared_->y, prepared_->w, prepared_->h};
  SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  prepared_.reset();
  ++shown_frames_;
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

void SdlWindow::save_screenshot(const std::filesystem::path& folder) const {
  if (frame_.empty()) {
    return;
  }
  os::write_all(STDERR_FILENO, hosts::save_screenshot(frame_.data(), frame_w_, frame_h_,
                                                      screenshot_folders(folder), screenshot_43_));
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
