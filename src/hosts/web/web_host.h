#pragma once
// The browser host: the engine compiled to WebAssembly, its blocking main flow run under
// Asyncify, so that every sleep and every idle pointer read gives the browser its turn.
//  - Display: each frame is put into the page's canvas at the mode's own resolution; the
//    page scales it to 4:3 with sharp pixels. The pointer is drawn into a second canvas
//    laid over the first, so the screen canvas holds exactly the emulated frame.
//  - Input: the page's pointer, buttons, wheel and keys through emscripten's html5 API;
//    the pointer is absolute over the screen (bars around it map outside and are clamped).
//    Keys and the wheel are handed on as the desktop hands them: PgDn, Space and the wheel
//    down turn to the next page, PgUp and the wheel up to the previous one, Backspace goes
//    back and Esc quits, each as its panel button pressed and released (panel_keys.h).
//    Touch (touch.h): a tap is a click there, a swipe across turns the page, a long press
//    does nothing; on the setup's text screen a tap on an answer's line types its digit.
//  - Text mode (setup dialog, goodbye message) is drawn as the desktop's window draws it:
//    80 x 25 cells in the VGA text font and the sixteen text colours, with the blinking
//    cursor (hosts/text), into the same canvas; its keys come from the page's keyboard.
//  - Sound: the page pulls samples from the timer interrupt through Web Audio at the
//    timer's own rate; browsers start it at the first click or key.
//  - Files: the issue lives in the in-memory file system at /issue; the page keeps Vx.Cfg
//    in the browser's storage, one per issue: once the setup has made it, and again with
//    the scheme an ending would write back whenever that changes and when the page is
//    hidden, since a closed tab gives the reader no ending of its own.
//  - Assistive technology: the page keeps the text of the page on screen (as the layout
//    placed it) or of the text screen in a live region.
//  - Programs cannot run: a program link shows the program's path for a moment.
//
// Nothing is requested from the browser while nothing changes: an idle reader waits for
// the next event without animation frames or timers faster than its idle wait.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/text/text_renderer.h"
#include "hosts/text/text_screen.h"
#include "hosts/text/vga_text_font.h"
#include "hosts/web/address_place.h"
#include "hosts/web/run_ahead.h"
#include "hosts/web/touch.h"
#include "hosts/web/web_input.h"
#include "hosts/window_mapping.h"
#include "platform/host.h"

namespace hosts {

class WebHost : public platform::Host {
 public:
  WebHost();
  ~WebHost() override;
  WebHost(const WebHost&) = delete;
  WebHost& operator=(const WebHost&) = delete;

  uint64_t now_us() override;
  void sleep_until_us(uint64_t t_us) override;
  void video_mode_changed(uint8_t mode) override;
  void present(const platform::Frame& frame, bool pointer_visible, int pointer_x,
               int pointer_y) override;
  // No frame is shown while the clock runs ahead to an address's page (run_ahead.h).
  bool wants_frame() override { return !run_ahead_.running(); }
  void poll_input(platform::InputSink& input, bool idle) override;
  void text_write(std::string_view utf8) override;
  void text_clear(bool home) override;
  int text_read_key() override;
  void error_write(std::string_view utf8) override;
  bool can_run_programs() const override { return false; }
  void show_program_path(std::string_view dos_path) override;
  bool confirm_program(const os::ProgramFile& program, std::string_view dos_path) override;
  int run_program(const os::ProgramFile& program) override;
  bool start_audio(uint32_t rate_hz, std::function<void(uint8_t*, size_t)> pull) override;
  void stop_audio() override;

  // The place the page's address asks for (address_place.h), if any. One that names a page
  // is landed on: the intro passes by itself, unseen (run_ahead.h).
  std::optional<AddressPlace> start_place() const;
  // The place the address asked for names `name` (UTF-8), which the issue does not hold: the
  // page says so while the contents open instead.
  void place_missing(std::string_view name);
  // The reader shows page `page` (from 0) of article `name` (its title, column width): the
  // page's address names it from now on, so that it can be bookmarked and shared.
  void show_place(std::string_view name, std::string_view title, uint16_t column_width,
                  uint16_t page);

  // The reader has ended with `status`: the page keeps the text screen and saves Vx.Cfg, and
  // shows `cause` (shell/ending_cause.h; empty for the goodbye) under it.
  void ended(int status, std::string_view cause = {});

  // Where the scheme an ending would write back into Vx.Cfg comes from (nothing: none would
  // be written); kept in the page's storage when it changes. Cleared (nullptr) before the
  // reader it asks goes away.
  void keep_scheme(std::function<std::optional<uint8_t>()> scheme);
  // -1 when no scheme would be written back.
  int scheme_to_keep() const;
  // The text of the page the reader has laid out (UTF-8 lines), or of the picture it shows,
  // for the page's live region.
  void show_page_text(std::string_view utf8);

  // --- Called by the page (through the html5 callbacks and the exported functions) ---
  void on_pointer(double css_x, double css_y);
  void on_buttons(uint16_t buttons);
  // A key went down or up; `code` is KeyboardEvent.code, `key` KeyboardEvent.key. True
  // when the page should not act on the key itself.
  bool on_key(bool down, const char* code, const char* key, bool shift, bool ctrl, bool alt);
  // The wheel turned over the page (WheelEvent.deltaY and deltaMode). True when the page
  // should not scroll.
  bool on_wheel(double delta_y, int mode);
  void on_blur();
  void on_resize();
  enum class TouchPhase { kStart, kEnd, kCancel };
  void on_touch(TouchPhase phase, int id, double css_x, double css_y, int fingers);
  void pull_audio(uint8_t* out, size_t n);

 private:
  void push(const WebInputEvent& event);
  // Puts a frame into the page's canvas.
  void put_frame(const platform::Frame& frame);
  // Draws the text screen when it or the cursor's blink changed since it was last drawn.
  void show_text();
  void place_screen();
  // A position over the page's display area (CSS pixels) in mouse coordinates.
  Point css_to_mouse(double css_x, double css_y) const;
  // A tap on the text screen: the answer whose line it touched, when a key is awaited.
  void tap_text(double css_x, double css_y);
  // A tap on a graphics screen: the pointer there, the button pressed and released.
  void tap_graphics(double css_x, double css_y);
  void push_panel_key(platform::PanelKey key);
  // A character for the text screen's reader (text_read_key), waking it.
  void type_text_key(int c);
  // Waits for a page event for at most `ms` milliseconds.
  void wait_for_event(int ms);
  // Gives the browser its turn if the flow has not slept for a while.
  void yield_if_due();
  // Microseconds since the host started, on the wall clock; now_us() is ahead of it by
  // the time skipped on the way to an address's page.
  uint64_t wall_us() const;
  // While the clock runs ahead: moves it to `t_us` at once, runs the timer interrupt for
  // the time skipped, and returns true; false when the host is to wait.
  bool skip_to(uint64_t t_us);

  WebInput input_;
  WheelNotches wheel_;
  TouchGesture touch_;
  std::function<std::optional<uint8_t>()> scheme_;
  int kept_scheme_ = -1;  // what the page's storage was last given
  bool awaiting_key_ = false;
  bool answers_typed_ = false;  // the address's setup answers, queued at the first key read
  std::function<void(uint8_t*, size_t)> pull_;
  uint32_t audio_rate_hz_ = 0;
  std::vector<uint8_t> unheard_;  // the samples of time skipped
  std::vector<uint8_t> rgba_;
  std::vector<int> text_keys_;
  hosts::TextScreen text_screen_;
  hosts::TextRenderer text_renderer_{hosts::vga_text_font()};
  // What the canvas shows of the text screen: its generation and the cursor's blink phase
  // (no generation yet: drawn at the next look).
  std::optional<uint64_t> shown_generation_;
  bool shown_cursor_ = false;
  double start_ms_ = 0;
  RunAhead run_ahead_;
  uint64_t last_yield_us_ = 0;
  uint8_t mode_ = 0x03;
  bool graphics_ = false;
  int mode_height_ = 480;
  bool left_shift_ = false;
  bool right_shift_ = false;
  // Input handed on since the last idle wait: the next one ends at the frame boundary, so
  // that the change is shown within a frame.
  bool fed_since_wait_ = false;
  bool waiting_ = false;
};

}  // namespace hosts
