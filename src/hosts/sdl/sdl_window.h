#pragma once
// The window that shows the emulated screen. It opens at the first graphics mode (or for
// text mode in the window) and closes when the host is done with it. The frame is shown at
// 4:3, placed by the scale mode (window_mapping.h); the pointer is drawn into the frame at the
// mode's own resolution, as the mouse driver draws it into display memory, so it scales
// with the picture. The window's own pixels are painted by window_painter.h, only where
// the frame changed, and only that rectangle is handed to the display: a wipe step costs
// its band of columns at any window size, a fade step one painting of the picture.
//
// Showing never holds the machine: `present` only keeps the newest frame, with the time it
// is due (Frame::due_us). Showing has two halves: `prepare` paints what changed into the
// window's pixels (the software rendering and scaling), `show_prepared` hands that
// rectangle to the display. The host prepares a step of a transition as soon as the
// machine waits and shows it when the wait ends, so that the step appears on time whatever
// preparing it cost; `flush` does both at once (the first step of a run, a pointer read,
// the host's own screens). A frame the host had no time for (the machine behind its
// schedule) waits for a later wait or the next pointer read, the newest frame replacing it:
// steps may be dropped, never the last one.
// Frames of the machine say where they changed since the one before (Frame::serial): only
// that part is copied, composed with the pointer and compared with what the window shows.
// Lost contents (exposed, resized, restored, fullscreen changed) are drawn again at once
// from the kept frame, with no input needed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/window_painter.h"
#include "hosts/window_geometry.h"
#include "hosts/window_mapping.h"
#include "platform/host.h"

struct SDL_Window;
struct SDL_Surface;

namespace hosts {

// How the window is to show the screen, from the settings; fixed for the window's life but
// for the geometry, which the window keeps as it goes.
struct WindowSetup {
  // Used by the first open.
  WindowGeometry geometry;
  ScaleMode scale = ScaleMode::kSharp;
  // Screenshots also get a 4:3 copy (screenshots.h).
  bool screenshot_43 = false;
  // The high-contrast reading view (reading_view.h), on the reader screen only.
  bool high_contrast = false;
};

class SdlWindow {
 public:
  explicit SdlWindow(const WindowSetup& setup)
      : scale_(setup.scale),
        screenshot_43_(setup.screenshot_43),
        high_contrast_(setup.high_contrast),
        geometry_(setup.geometry) {}
  ~SdlWindow() { close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Used by the next open: what the setup gave, after a close what the window had.
  const WindowGeometry& geometry() const { return geometry_; }
  // The geometry of the open window as it stands (the size and place it had before
  // fullscreen while fullscreen).
  WindowGeometry current_geometry() const;

  // Opens the window (SDL video is started on first use). False with `error` set when no
  // window can be had.
  bool open(std::string& error);
  void close();
  bool is_open() const { return window_ != nullptr; }
  // A window owed: it is to open soon (`open`), and what `present` is handed meanwhile is
  // kept for it, its first flush showing the newest. `open` and `close` settle the debt.
  void owe() { owed_ = window_ == nullptr; }
  bool owed() const { return owed_; }
  uint32_t id() const;
  // A short word behind the window's title ("Vellaxo #4 - page copied"); empty: the title
  // alone.
  void set_title_note(const std::string& note);
  // Reading views (reading_view.h), for the reader screen only: `text_page` says whether the
  // frames are the reader screen (not a picture in the same mode).
  void toggle_magnifier() { set_view(magnifier_, !magnifier_); }
  void set_text_page(bool on) { set_view(text_page_, on); }

  // The height of the current mode in mouse coordinates (its own pixel height).
  void set_mode_height(int height) { mode_height_ = height; }

  // Keeps the frame for showing, due at `due_us` (monotonic; 0: at once).
  void present(const platform::Frame& frame, bool pointer_visible, int pointer_x, int pointer_y,
               uint64_t due_us = 0);
  // Shows at once what `present` kept and is not shown yet, or the whole picture again
  // after `invalidate`.
  void flush();
  // When what is kept is due (monotonic; 0: at once); UINT64_MAX when nothing waits to be
  // shown (or the window is hidden).
  uint64_t flush_due_us() const;
  // The first half of showing: paints what is kept into the window's pixels. False when
  // there is nothing to show.
  bool prepare();
  // The second half: hands what `prepare` painted to the display.
  void show_prepared();
  // Frames shown so far.
  uint64_t shown_frames() const { return shown_frames_; }
  // A copy of the frame kept by `present` and the pointer kept with it, for a host that
  // draws over the screen for a while (the question before a program) and gives it back.
  struct KeptFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    bool pointer_visible = false;
    int pointer_x = 0;
    int pointer_y = 0;
  };
  KeptFrame kept_frame() const {
    return {frame_w_, frame_h_, frame_, shown_.pointer_visible, shown_.pointer_x, shown_.pointer_y};
  }

  // The window's contents were lost (exposed, resized): the next flush draws them again.
  void invalidate() { needs_redraw_ = true; }

  // Whether nothing of the window can be seen: minimised, or fully under other windows
  // (window_manager.h). Nothing is drawn then; what changed is drawn when it shows again.
  bool hidden() const;
  // When SDL next keeps the display's screen saver off (on X11 it does so as it pumps the
  // events, every 30 s, while the screen saver is disabled): `now_us` and 30 s, on the
  // caller's clock; UINT64_MAX where nothing needs doing (Wayland inhibits it once).
  static uint64_t screen_saver_due_us(uint64_t now_us);
  // A window-system event said whether the window is fully covered.
  void set_covered(bool covered);

  void toggle_fullscreen();
  bool fullscreen() const;
  // Saves the last presented frame (without the pointer) as a screenshot (screenshots.h) in
  // `folder` (the issue's) or the pictures folder; reports on standard error.
  void save_screenshot(const std::filesystem::path& folder) const;

  // A window position -> mouse coordinates.
  Point window_to_mouse(int wx, int wy) const;
  // Moves the host pointer onto mouse position (x, y), when it is over the window.
  void warp_to_mouse(int x, int y);

 private:
  // Fullscreen through the window manager, or without one a borderless window covering
  // the display; leaving it puts back the size and place kept in `geometry_`.
  void set_fullscreen(bool on);
  ImageRect image_in_window() const;
  void remember_geometry();
  // The part of the composed frame to make again: where the frame changed and where the
  // pointer was and is; the whole frame with a reading view on.
  ImageRect compose_area() const;

  SDL_Window* window_ = nullptr;
  bool owed_ = false;  // `owe`
  // The window's pixels as last painted, to tell when SDL has made them anew.
  SDL_Surface* surface_ = nullptr;
  void* surface_pixels_ = nullptr;
  WindowPainter painter_;
  std::vector<uint32_t> composite_;  // the frame with the pointer drawn in
  std::vector<uint32_t> canvas_;     // the window's pixels, when its format is not 0xRRGGBB
  int mode_height_ = 480;
  ScaleMode scale_ = ScaleMode::kSharp;
  bool screenshot_43_ = false;
  void set_view(bool& flag, bool on) {
    if (flag != on) {
      flag = on;
      needs_redraw_ = true;
    }
  }
  bool high_contrast_ = false;
  bool magnifier_ = false;
  bool text_page_ = false;
  std::vector<uint32_t> magnified_;
  WindowGeometry geometry_;
  int frame_w_ = 0;
  int frame_h_ = 0;
  std::vector<uint32_t> frame_;  // the newest frame, for showing later and for screenshots
  uint64_t frame_serial_ = 0;    // its number (Frame::serial), 0 when not numbered
  struct Shown {
    bool pointer_visible = false;
    int pointer_x = 0;
    int pointer_y = 0;
    bool operator==(const Shown&) const = default;
  };
  Shown shown_;
  Shown composed_pointer_;  // the pointer as `composite_` has it
  // The part of `frame_` changed since `composite_` was made from it (empty: none).
  ImageRect changed_;
  bool covering_display_ = false;  // fullscreen made by hand (no window manager)
  bool covered_ = false;           // fully under other windows
  bool frame_pending_ = false;     // `frame_` is newer than the window's pixels
  bool needs_redraw_ = true;
  bool whole_ = true;                  // the next `prepare` paints the whole window
  uint64_t due_us_ = 0;                // when the kept frame is due (0: at once)
  std::optional<ImageRect> prepared_;  // painted by `prepare`, not yet shown
  uint64_t shown_frames_ = 0;
};

}  // namespace hosts
