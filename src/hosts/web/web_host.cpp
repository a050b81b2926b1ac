#include "hosts/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "codepage/codepage.h"
#include "hosts/pc_keys.h"
#include "hosts/web/dom_keys.h"
#include "hosts/window_mapping.h"
#include "platform/dos/dos.h"
#include "platform/input_sink.h"
#include "platform/vga/vga.h"

// The page's side of the host lives in host.js as Module.vx; these are its entries.
// clang-format off
EM_JS(void, vxweb_present, (const uint8_t* rgba, int w, int h), {
  Module.vx.present(HEAPU8.subarray(rgba, rgba + w * h * 4), w, h);
});
EM_JS(void, vxweb_pointer, (int visible, int x, int y), { Module.vx.pointer(visible, x, y); });
EM_JS(void, vxweb_pointer_sprite, (const uint8_t* rgba, int w, int h), {
  Module.vx.pointerSprite(HEAPU8.slice(rgba, rgba + w * h * 4), w, h);
});
EM_JS(void, vxweb_mode, (int graphics), { Module.vx.mode(graphics); });
EM_JS(void, vxweb_place_screen, (double x, double y, double w, double h), {
  Module.vx.placeScreen(x, y, w, h);
});
EM_JS(void, vxweb_text_shown, (const char* utf8), { Module.vx.textShown(UTF8ToString(utf8)); });
EM_JS(void, vxweb_error_write, (const char* utf8), { Module.vx.errorWrite(UTF8ToString(utf8)); });
EM_JS(void, vxweb_show_program, (const char* utf8), { Module.vx.showProgram(UTF8ToString(utf8)); });
EM_JS(int, vxweb_start_audio, (void* host, int rate), { return Module.vx.startAudio(host, rate); });
EM_JS(void, vxweb_stop_audio, (), { Module.vx.stopAudio(); });
EM_JS(int, vxweb_audio_live, (), { return Module.vx.audioLive(); });
EM_JS(void, vxweb_ended, (int status, const char* cause), {
  Module.vx.ended(status, UTF8ToString(cause));
});
EM_JS(void, vxweb_save_config, (int scheme), { Module.vx.saveConfig(scheme); });
EM_JS(void, vxweb_attach, (void* host), { Module.vx.attach(host); });
EM_JS(void, vxweb_await_key, (int waiting), { Module.vx.awaitKey(waiting); });
EM_JS(void, vxweb_page_text, (const char* utf8), { Module.vx.pageText(UTF8ToString(utf8)); });
// The address's parameter `key`, percent-decoded (empty when absent); freed by the caller.
EM_JS(char*, vxweb_parameter, (const char* key), {
  const s = Module.vx.parameter(UTF8ToString(key)) || "";
  const n = lengthBytesUTF8(s) + 1;
  const p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});
EM_JS(void, vxweb_place_shown, (const char* page, const char* title, int width), {
  Module.vx.placeShown(UTF8ToString(page), UTF8ToString(title), width);
});
EM_JS(void, vxweb_place_missing, (const char* name), {
  Module.vx.placeMissing(UTF8ToString(name));
});
EM_ASYNC_JS(void, vxweb_wait, (int ms), { await Module.vx.wait(ms); });
// clang-format on

namespace {

std::string parameter(const char* key) {
  char* raw = vxweb_parameter(key);
  std::string value = raw != nullptr ? raw : "";
  std::free(raw);
  return value;
}

constexpr const char* kDisplay = "#display";
// The longest idle wait for a page event while the machine owes no frame: nothing on the
// screen changes without input then, so this only bounds how long a forgotten wake could keep
// the reader asleep.
constexpr int kIdleWaitMs = 250;
// Shorter waits than this are spun, not slept: a browser timer is a few ms late.
constexpr uint64_t kShortestSleepUs = 2000;
// The flow gives the browser its turn at least this often (events, sound, painting).
constexpr uint64_t kYieldIntervalUs = 15000;
// How long a program link shows the program's path.
constexpr uint64_t kProgramNoticeUs = 2500000;

// The text screen's characters as UTF-8 lines, trailing blanks dropped: what the page
// tells assistive technology and the tests.
std::string screen_text(const hosts::TextScreen& screen) {
  std::string text;
  for (int row = 0; row < hosts::TextScreen::kRows; ++row) {
    std::string line;
    size_t length = 0;
    for (int column = 0; column < hosts::TextScreen::kColumns; ++column) {
      const uint8_t c = screen.cell(row, column).character;
      codepage::append_utf8(line, c == 0 ? U' ' : codepage::kCodePage[c]);
      if (c != ' ' && c != 0) {
        length = line.size();
      }
    }
    text += line.substr(0, length) + (row + 1 < hosts::TextScreen::kRows ? "\n" : "");
  }
  return text;
}

hosts::WebHost* host_of(void* user_data) {
  return static_cast<hosts::WebHost*>(user_data);
}

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user_data) {
  hosts::WebHost* host = host_of(user_data);
  host->on_pointer(e->targetX, e->targetY);
  if (type != EMSCRIPTEN_EVENT_MOUSEMOVE) {
    host->on_buttons(static_cast<uint16_t>(e->buttons & 7));
  }
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN;  // no text selection, no drag
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* user_data) {
  return host_of(user_data)->on_key(type == EMSCRIPTEN_EVENT_KEYDOWN, e->code, e->key, e->shiftKey,
                                    e->ctrlKey, e->altKey);
}

EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void* user_data) {
  return host_of(user_data)->on_wheel(e->deltaY, static_cast<int>(e->deltaMode));
}

EM_BOOL on_blur(int, const EmscriptenFocusEvent*, void* user_data) {
  host_of(user_data)->on_blur();
  return false;
}

EM_BOOL on_resize(int, const EmscriptenUiEvent*, void* user_data) {
  host_of(user_data)->on_resize();
  return false;
}

// Every finger that came or went. True: the browser makes no mouse events of the touch and
// neither scrolls nor zooms nor opens a menu on a long press.
EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user_data) {
  using Phase = hosts::WebHost::TouchPhase;
  if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
    return true;
  }
  const Phase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART ? Phase::kStart
                      : type == EMSCRIPTEN_EVENT_TOUCHEND ? Phase::kEnd
                                                          : Phase::kCancel;
  for (int i = 0; i < e->numTouches && i < 32; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (t.isChanged) {
      host_of(user_data)->on_touch(phase, static_cast<int>(t.identifier),
                                   static_cast<double>(t.targetX), static_cast<double>(t.targetY),
                                   e->numTouches);
    }
  }
  return true;
}

}  // namespace

// Called by the page's audio node while the main flow sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE void vxweb_audio_pull(void* host, uint8_t* out, int n) {
  if (n > 0) {
    host_of(host)->pull_audio(out, static_cast<size_t>(n));
  }
}

// Called by the page when it is hidden or left, while the main flow sleeps: the scheme to
// keep in Vx.Cfg, -1 for none.
extern "C" EMSCRIPTEN_KEEPALIVE int vxweb_scheme_to_keep(void* host) {
  return host_of(host)->scheme_to_keep();
}

namespace hosts {

WebHost::WebHost()
    : start_ms_(emscripten_get_now()), run_ahead_([this] {
        const std::optional<AddressPlace> asked = start_place();
        return asked && asked->past_intro;
      }()) {
  emscripten_set_mousemove_callback(kDisplay, this, true, &::on_mouse);
  emscripten_set_mousedown_callback(kDisplay, this, true, &::on_mouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &::on_mouse);
  emscripten_set_wheel_callback(kDisplay, this, true, &::on_wheel);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &::on_key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, true, &::on_key);
  emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &::on_blur);
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, true, &::on_resize);
  emscripten_set_touchstart_callback(kDisplay, this, true, &::on_touch);
  emscripten_set_touchmove_callback(kDisplay, this, true, &::on_touch);
  emscripten_set_touchend_callback(kDisplay, this, true, &::on_touch);
  emscripten_set_touchcancel_callback(kDisplay, this, true, &::on_touch);
  vxweb_attach(this);

  // The mouse driver's arrow, as the desktop draws it.
  std::vector<uint8_t> sprite(static_cast<size_t>(kPointerWidth * kPointerHeight) * 4, 0);
  for (int y = 0; y < kPointerHeight; ++y) {
    for (int x = 0; x < kPointerWidth; ++x) {
      const char c = kPointerShape[static_cast<size_t>(y)][static_cast<size_t>(x)];
      uint8_t* px = &sprite[static_cast<size_t>(y * kPointerWidth + x) * 4];
      if (c != '.') {
        const uint8_t v = c == 'o' ? 0xFF : 0x00;
        px[0] = px[1] = px[2] = v;
        px[3] = 0xFF;
      }
    }
  }
  vxweb_pointer_sprite(sprite.data(), kPointerWidth, kPointerHeight);
  vxweb_mode(0);
  place_screen();
}

WebHost::~WebHost() {
  vxweb_attach(nullptr);
  emscripten_html5_remove_all_event_listeners();
  vxweb_stop_audio();
}

uint64_t WebHost::wall_us() const {
  return static_cast<uint64_t>((emscripten_get_now() - start_ms_) * 1000.0);
}

uint64_t WebHost::now_us() {
  return run_ahead_.clock_us(wall_us());
}

void WebHost::sleep_until_us(uint64_t t_us) {
  if (skip_to(t_us)) {
    return;
  }
  for (;;) {
    const uint64_t now = now_us();
    if (now >= t_us) {
      return;
    }
    if (t_us - now >= kShortestSleepUs) {
      emscripten_sleep(static_cast<unsigned>((t_us - now) / 1000));
      last_yield_us_ = wall_us();
    } else {
      yield_if_due();
    }
  }
}

bool WebHost::skip_to(uint64_t t_us) {
  const std::optional<uint64_t> skipped = run_ahead_.skip_to(t_us, wall_us());
  if (!skipped) {
    return false;
  }
  // The music goes on from where the program's time stands, as it would have come to after
  // those ticks, without a burst of them heard: only while the page plays sound at all (a
  // browser holds it back until the user's first click or key).
  if (pull_ && *skipped != 0 && vxweb_audio_live() != 0) {
    unheard_.resize(run_ahead_.samples_in(*skipped, audio_rate_hz_));
    if (!unheard_.empty()) {
      pull_(unheard_.data(), unheard_.size());
    }
  }
  yield_if_due();
  return true;
}

void WebHost::yield_if_due() {
  if (wall_us() - last_yield_us_ >= kYieldIntervalUs) {
    emscripten_sleep(0);
    last_yield_us_ = wall_us();
  }
}

void WebHost::video_mode_changed(uint8_t mode) {
  const platform::VideoModeInfo* info = platform::find_video_mode(mode);
  if (!info) {
    return;
  }
  mode_ = mode;
  graphics_ = info->graphics;
  mode_height_ = info->height;
  vxweb_mode(graphics_ ? 1 : 0);
  if (!graphics_) {
    vxweb_pointer(0, 0, 0);
    shown_generation_.reset();
    show_text();
  }
  // The first-run answers are in Vx.Cfg by the time the first picture shows.
  vxweb_save_config(scheme_to_keep());
}

void WebHost::present(const platform::Frame& frame, bool pointer_visible, int pointer_x,
                      int pointer_y) {
  if (frame.width <= 0 || frame.height <= 0 || frame.pixels == nullptr) {
    return;
  }
  put_frame(frame);
  const Point hot = mouse_to_frame(frame.width, frame.height, mode_height_, pointer_x, pointer_y);
  vxweb_pointer(pointer_visible ? 1 : 0, hot.x, hot.y);
}

void WebHost::put_frame(const platform::Frame& frame) {
  const size_t n = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
  rgba_.resize(n * 4);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t p = frame.pixels[i];
    rgba_[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
    rgba_[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
    rgba_[i * 4 + 2] = static_cast<uint8_t>(p);
    rgba_[i * 4 + 3] = 0xFF;
  }
  vxweb_present(rgba_.data(), frame.width, frame.height);
}

void WebHost::show_text() {
  if (graphics_) {
    return;
  }
  const bool cursor = hosts::text_cursor_shown(now_us());
  const uint64_t generation = text_screen_.generation();
  if (shown_generation_ == generation && shown_cursor_ == cursor) {
    return;
  }
  if (shown_generation_ != generation) {
    vxweb_text_shown(screen_text(text_screen_).c_str());
  }
  shown_generation_ = generation;
  shown_cursor_ = cursor;
  put_frame(text_renderer_.render(text_screen_, cursor));
}

void WebHost::push(const WebInputEvent& event) {
  input_.push(event);
  if (waiting_) {
    waiting_ = false;
    EM_ASM({ Module.vx.wake(); });
  }
}

void WebHost::wait_for_event(int ms) {
  waiting_ = true;
  vxweb_wait(ms);
  waiting_ = false;
  last_yield_us_ = wall_us();
}

void WebHost::poll_input(platform::InputSink& input, bool idle) {
  // A scheme changed by its button is kept at once: the tab may be closed at any time.
  const int scheme = scheme_to_keep();
  if (scheme != kept_scheme_ && scheme >= 0) {
    kept_scheme_ = scheme;
    vxweb_save_config(scheme);
  }
  if (run_ahead_.press_at_read(input.button_awaited())) {
    // The intro's button, pressed and released as a quick click where the pointer stands.
    on_buttons(1);
    on_buttons(0);
  }
  input_.start_read();
  bool fed = input_.drain(input);
  // A release held back for the next read is no reason to wait.
  if (!fed && idle && !input_.pending()) {
    // Until an event comes or the machine's next tick (a changed screen is owed at the next
    // frame boundary: the intro's first frame is not held back by a wait for the user); right
    // after input, no longer than the next frame, which shows what it did.
    const int ms =
        std::min(wait_ms_until(now_us(), input.next_tick_us(), kIdleWaitMs),
                 fed_since_wait_ ? idle_wait_ms(now_us(), input.frame_period_us(), kIdleWaitMs)
                                 : kIdleWaitMs);
    fed_since_wait_ = false;
    // On the way to an address's page the clock is moved to the tick instead.
    if (input.next_tick_us() == platform::InputSink::kNoTick || !skip_to(input.next_tick_us())) {
      wait_for_event(ms);
    }
    fed = input_.drain(input);
  }
  if (fed) {
    fed_since_wait_ = true;
  } else {
    yield_if_due();
  }
}

Point WebHost::css_to_mouse(double css_x, double css_y) const {
  const double dpr = emscripten_get_device_pixel_ratio();
  double w = 0;
  double h = 0;
  emscripten_get_element_css_size(kDisplay, &w, &h);
  const ImageRect rect =
      web_display_rect(static_cast<int>(w * dpr), static_cast<int>(h * dpr), dpr);
  return window_to_mouse(rect, mode_height_, static_cast<int>(css_x * dpr),
                         static_cast<int>(css_y * dpr));
}

void WebHost::on_pointer(double css_x, double css_y) {
  if (!graphics_) {
    return;
  }
  const Point p = css_to_mouse(css_x, css_y);
  WebInputEvent event;
  event.kind = WebInputEvent::Kind::kMove;
  event.x = p.x;
  event.y = p.y;
  push(event);
}

void WebHost::on_buttons(uint16_t buttons) {
  if (!graphics_) {
    return;
  }
  WebInputEvent event;
  event.kind = WebInputEvent::Kind::kButtons;
  event.buttons = buttons;
  push(event);
}

bool WebHost::on_key(bool down, const char* code_c, const char* key_c, bool shift, bool ctrl,
                     bool alt) {
  const std::string_view code(code_c);
  const std::string_view key(key_c);
  if (!graphics_) {
    // Text mode: the character the key types, in the text screen's code page.
    if (!down || ctrl || alt) {
      return false;
    }
    int c = -1;
    if (key == "Enter") {
      c = 0x0D;
    } else if (key == "Escape") {
      c = 0x1B;
    } else if (key == "Backspace") {
      c = 0x08;
    } else if (key.size() == 1 && static_cast<uint8_t>(key[0]) < 0x80) {
      c = static_cast<uint8_t>(key[0]);
    } else if (!key.empty() && key.size() <= 4) {
      // One non-ASCII character, in the text screen's code page.
      const std::string b = utf8_to_code_page(key);
      if (b.size() == 1) {
        c = static_cast<uint8_t>(b[0]);
      }
    }
    if (c < 0) {
      return false;
    }
    type_text_key(c);
    return true;
  }
  if (code == "ShiftLeft" || code == "ShiftRight") {
    if (code == "ShiftLeft") {
      left_shift_ = down;
    } else {
      right_shift_ = down;
    }
    WebInputEvent event;
    event.kind = WebInputEvent::Kind::kShift;
    event.left_shift = left_shift_;
    event.right_shift = right_shift_;
    push(event);
    return true;
  }
  if (!down || ctrl || alt) {
    return false;  // the browser's own shortcuts stay the browser's
  }
  if (code == "Tab") {
    // The page's keyboard focus: the skip link and the link to the page as text. The reader
    // has no use for the key.
    return false;
  }
  const std::optional<int> usage = usb_usage_for_dom_code(code);
  if (!usage || (*usage >= usb::kF1 && *usage < usb::kF1 + 12) ||
      !reader_key(*usage, KeyModifiers{shift, false, false})) {
    return false;  // function keys (reload, full screen, developer tools) and the like
  }
  // Repeats are handed on again, as on the desktop.
  WebInputEvent event;
  event.kind = WebInputEvent::Kind::kKey;
  event.usage = *usage;
  event.shift = shift;
  push(event);
  return true;
}

bool WebHost::on_wheel(double delta_y, int mode) {
  if (!graphics_) {
    return false;
  }
  const int notches = wheel_.add(delta_y, mode);
  if (notches != 0) {
    WebInputEvent event;
    event.kind = WebInputEvent::Kind::kWheel;
    event.notches = notches;
    push(event);
  }
  return true;
}

void WebHost::on_blur() {
  // Releases that happen elsewhere never reach the page: let go of everything.
  left_shift_ = false;
  right_shift_ = false;
  WebInputEvent event;
  event.kind = WebInputEvent::Kind::kReleaseAll;
  push(event);
}

void WebHost::on_resize() {
  place_screen();
}

void WebHost::on_touch(TouchPhase phase, int id, double css_x, double css_y, int fingers) {
  const double now_ms = emscripten_get_now();
  if (phase == TouchPhase::kStart) {
    touch_.start(id, css_x, css_y, now_ms, fingers);
    return;
  }
  const TouchGesture::Result gesture =
      touch_.end(id, css_x, css_y, now_ms, phase == TouchPhase::kCancel);
  switch (gesture.kind) {
    case TouchGesture::Kind::kTap:
      if (graphics_) {
        tap_graphics(gesture.x, gesture.y);
      } else {
        tap_text(gesture.x, gesture.y);
      }
      break;
    case TouchGesture::Kind::kSwipeLeft:
      push_panel_key(platform::PanelKey::kNextPage);
      break;
    case TouchGesture::Kind::kSwipeRight:
      push_panel_key(platform::PanelKey::kPreviousPage);
      break;
    case TouchGesture::Kind::kNone:
      break;
  }
}

void WebHost::tap_graphics(double css_x, double css_y) {
  on_pointer(css_x, css_y);
  // Held until the machine has read the press twice, as a quick click (web_input.h).
  on_buttons(1);
  on_buttons(0);
}

void WebHost::tap_text(double css_x, double css_y) {
  if (!awaiting_key_) {
    return;
  }
  const Point p = css_to_mouse(css_x, css_y);
  const int row = p.y * hosts::TextScreen::kRows / std::max(mode_height_, 1);
  if (const auto digit = answer_on_row(text_screen_, row)) {
    type_text_key(static_cast<uint8_t>(*digit));
  }
}

void WebHost::type_text_key(int c) {
  text_keys_.push_back(c);
  if (waiting_) {
    waiting_ = false;
    EM_ASM({ Module.vx.wake(); });
  }
}

void WebHost::push_panel_key(platform::PanelKey key) {
  if (!graphics_) {
    return;
  }
  WebInputEvent event;
  event.kind = WebInputEvent::Kind::kPanel;
  event.panel = key;
  push(event);
}

void WebHost::keep_scheme(std::function<std::optional<uint8_t>()> scheme) {
  scheme_ = std::move(scheme);
}

int WebHost::scheme_to_keep() const {
  if (!scheme_) {
    return -1;
  }
  const std::optional<uint8_t> scheme = scheme_();
  return scheme ? *scheme : -1;
}

void WebHost::show_page_text(std::string_view utf8) {
  vxweb_page_text(std::string(utf8).c_str());
}

void WebHost::place_screen() {
  const double dpr = emscripten_get_device_pixel_ratio();
  double w = 0;
  double h = 0;
  emscripten_get_element_css_size(kDisplay, &w, &h);
  const ImageRect r = web_display_rect(static_cast<int>(w * dpr), static_cast<int>(h * dpr), dpr);
  vxweb_place_screen(r.x / dpr, r.y / dpr, r.w / dpr, r.h / dpr);
}

void WebHost::text_write(std::string_view utf8) {
  text_screen_.write_utf8(utf8);
  show_text();
}

void WebHost::text_clear(bool home) {
  text_screen_.clear(home);
  show_text();
}

int WebHost::text_read_key() {
  if (!answers_typed_) {
    answers_typed_ = true;
    for (const char c : setup_answers(parameter("music"), parameter("speed"))) {
      text_keys_.push_back(c);
    }
  }
  if (!text_keys_.empty()) {
    const int c = text_keys_.front();
    text_keys_.erase(text_keys_.begin());
    return c;
  }
  awaiting_key_ = true;
  vxweb_await_key(1);
  while (text_keys_.empty()) {
    show_text();
    // Until the cursor's next blink, when the screen changes again.
    const uint64_t now = now_us();
    const uint64_t blink_in_us = hosts::next_cursor_blink_us(now) - now;
    wait_for_event(static_cast<int>(blink_in_us / 1000) + 1);
  }
  awaiting_key_ = false;
  vxweb_await_key(0);
  const int c = text_keys_.front();
  text_keys_.erase(text_keys_.begin());
  return c;
}

void WebHost::error_write(std::string_view utf8) {
  vxweb_error_write(std::string(utf8).c_str());
}

void WebHost::show_program_path(std::string_view dos_path) {
  std::string shown;
  for (const char c : dos_path) {
    codepage::append_utf8(
        shown, codepage::kCodePage[static_cast<uint8_t>(c)]);  // control bytes as symbols
  }
  vxweb_show_program(shown.c_str());
  sleep_until_us(now_us() + kProgramNoticeUs);
  vxweb_show_program("");
}

bool WebHost::confirm_program(const os::ProgramFile&, std::string_view) {
  return false;  // never asked: can_run_programs() is false
}

int WebHost::run_program(const os::ProgramFile&) {
  return -1;  // never asked: can_run_programs() is false
}

bool WebHost::start_audio(uint32_t rate_hz, std::function<void(uint8_t*, size_t)> pull) {
  pull_ = std::move(pull);
  audio_rate_hz_ = rate_hz;
  if (vxweb_start_audio(this, static_cast<int>(rate_hz)) == 0) {
    pull_ = nullptr;
    return false;
  }
  return true;
}

void WebHost::stop_audio() {
  vxweb_stop_audio();
  pull_ = nullptr;
}

void WebHost::pull_audio(uint8_t* out, size_t n) {
  // Silent while the clock runs ahead: the time skipped plays the interrupt (skip_to).
  if (pull_ && !run_ahead_.running()) {
    pull_(out, n);
  } else {
    std::fill(out, out + n, 0x80);
  }
}

std::optional<AddressPlace> WebHost::start_place() const {
  const std::string page = parameter("page");
  const std::string article = parameter("article");
  const std::string title = parameter("title");
  const std::string width = parameter("width");
  return place_in_address({page, article, title, width});
}

void WebHost::show_place(std::string_view name, std::string_view title, uint16_t column_width,
                         uint16_t page) {
  run_ahead_.page_shown();
  vxweb_place_shown(page_parameter(name, page).c_str(), codepage::field_to_utf8(title).c_str(),
                    column_width);
}

void WebHost::place_missing(std::string_view name) {
  vxweb_place_missing(std::string(name).c_str());
}

void WebHost::ended(int status, std::string_view cause) {
  stop_audio();
  vxweb_save_config(-1);  // the ending has written the scheme into the file
  vxweb_ended(status, std::string(cause).c_str());
}

}  // namespace hosts
