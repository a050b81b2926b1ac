#include "input/input.h"

#include <array>

#include "container/fatal.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "screen/screen.h"

namespace input {
namespace {

using platform::BiosKeyboard;

// The text area: 22 lines of 16 rows from screen row 48; a half line is 40 bytes.
constexpr uint16_t kTextTop = 48;
constexpr uint16_t kTextBottom = 399;
constexpr uint16_t kLineRows = 16;
constexpr uint16_t kLines = 22;
constexpr uint16_t kRightHalfX = 320;
constexpr uint16_t kHalfLineBytes = 40;
constexpr uint16_t kLineBytes = kLineRows * screen::TextLayer::kRowBytes;  // 1280

// The button bar rows and each button's hot columns (inclusive), left to right.
constexpr uint16_t kBarTop = 440;
constexpr uint16_t kBarBottom = 472;
struct HotRange {
  uint16_t low;
  uint16_t high;
};
constexpr std::array<HotRange, 7> kButtonHotRanges = {
    {{8, 51}, {66, 109}, {124, 168}, {183, 227}, {242, 286}, {301, 345}, {360, 404}}};

constexpr uint8_t kFirstButton = 0x80;
constexpr uint8_t kQuitButton = 0x86;
constexpr uint8_t kLastLineZone = 44;

constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanLeft = 0x4B;
constexpr uint8_t kScanRight = 0x4D;
constexpr uint8_t kScanDown = 0x50;
constexpr int kArrowStep = 16;

bool is_button_zone(uint8_t z) {
  return z >= kFirstButton && z <= kQuitButton;
}
bool is_line_zone(uint8_t z) {
  return z >= 1 && z <= kLastLineZone;
}

uint8_t button_zone(platform::PanelKey key) {
  switch (key) {
    case platform::PanelKey::kPreviousPage:
      return 0x80;
    case platform::PanelKey::kNextPage:
      return 0x81;
    case platform::PanelKey::kBack:
      return 0x82;
    case platform::PanelKey::kQuit:
      return kQuitButton;
  }
  return 0;
}

}  // namespace

Input::Input(platform::Machine& machine, screen::Screen& screen, const article::LinkTable& links,
             container::Fatal& fatal)
    : machine_(machine), screen_(screen), links_(links), fatal_(fatal) {}

void Input::set_up_pointer() {
  if (machine_.mouse_reset() == 0) {
    fatal_.fail(container::kMsgNoMouse, "no mouse driver answers");
  }
  // The position first, then the ranges that keep the pointer out of the title band.
  machine_.set_mouse_position(80, 88);
  machine_.set_mouse_horizontal_range(-1, 639);
  machine_.set_mouse_vertical_range(47, 479);
  machine_.set_mickey_ratio(10, 10);
}

bool Input::is_button_down() {
  if (machine_.mouse_status().buttons != 0) {
    return true;
  }
  // Either Shift key is the button too.
  const uint8_t flags = machine_.memory().read8(BiosKeyboard::kBiosSegment, BiosKeyboard::kFlags);
  return (flags & 0x03) != 0;
}

void Input::wait_button_down() {
  // The host may take the keys that mean "go on" for the button, during this wait only.
  machine_.set_button_awaited(true);
  // A request to end (window closed) also ends the wait; the next poll then quits.
  while (!is_button_down() && !machine_.quit_requested()) {
  }
  machine_.set_button_awaited(false);
  // Panel keys typed meanwhile belonged to nothing on screen; they must not turn a page now.
  machine_.panel_keys().clear();
}

uint8_t Input::latest_scan_code() {
  platform::RealMemory& memory = machine_.memory();
  const uint16_t head = memory.read16(BiosKeyboard::kBiosSegment, BiosKeyboard::kHead);
  const uint16_t tail = memory.read16(BiosKeyboard::kBiosSegment, BiosKeyboard::kTail);
  uint8_t scan = 0;
  if (head != tail) {
    // The entry before the tail is the most recent key; before the first entry comes the last.
    const uint16_t entry = tail == BiosKeyboard::kRingStart
                               ? static_cast<uint16_t>(BiosKeyboard::kRingEnd - 2)
                               : static_cast<uint16_t>(tail - 2);
    scan = memory.read8(BiosKeyboard::kBiosSegment, static_cast<uint16_t>(entry + 1));
  }
  // The tail as read above, so that a key arriving meanwhile stays queued.
  memory.write16(BiosKeyboard::kBiosSegment, BiosKeyboard::kHead, tail);
  return scan;
}

uint8_t Input::hit_test(int16_t x, int16_t y) const {
  // The hot spot is one pixel right of and below the position, compared unsigned.
  const uint16_t hx = static_cast<uint16_t>(x + 1);
  const uint16_t hy = static_cast<uint16_t>(y + 1);
  if (hy >= kTextTop && hy <= kTextBottom) {
    const uint8_t line = static_cast<uint8_t>((hy - kTextTop) / kLineRows);
    return static_cast<uint8_t>(line + 1 + (hx >= kRightHalfX ? kLines : 0));
  }
  if (hy >= kBarTop && hy <= kBarBottom) {
    for (size_t b = 0; b < kButtonHotRanges.size(); ++b) {
      if (hx >= kButtonHotRanges[b].low && hx <= kButtonHotRanges[b].high) {
        return screen_.button_states()[b] != 0 ? 0 : static_cast<uint8_t>(kFirstButton + b);
      }
    }
  }
  return 0;
}

bool Input::has_link(uint8_t zone) const {
  // Only line zones have an entry; anything else has no link.
  return is_line_zone(zone) && links_[zone - 1] != 0;
}

uint16_t Input::zone_line_offset(uint8_t zone) {
  if (zone <= kLines) {
    return static_cast<uint16_t>((zone - 1) * kLineBytes);
  }
  return static_cast<uint16_t>((zone - 23) * kLineBytes + kHalfLineBytes);
}

void Input::copy_half_line(uint8_t zone, uint8_t invert) {
  const uint16_t start = zone_line_offset(zone);
  const screen::TextLayer& layer = screen_.text_layer();
  machine_.hide_pointer();
  for (uint16_t row = 0; row < kLineRows; ++row) {
    for (uint16_t i = 0; i < kHalfLineBytes; ++i) {
      const uint16_t offset = static_cast<uint16_t>(start + row * screen::TextLayer::kRowBytes + i);
      machine_.write_display(static_cast<uint16_t>(offset + screen::TextLayer::kVideoOffset),
                             static_cast<uint8_t>(layer.bytes[offset] ^ invert));
    }
  }
  machine_.show_pointer();
}

uint8_t Input::poll_input() {
  // A request to end (window closed, Ctrl+C, SIGTERM) is the quit button.
  if (machine_.quit_requested()) {
    return kQuitButton;
  }
  // The position.
  platform::MouseDriver::Status pointer = machine_.mouse_status();
  int16_t x = pointer.x;
  int16_t y = pointer.y;
  // The most recent key; an arrow moves the pointer and the driver clamps it.
  const uint8_t key = latest_scan_code();
  if (key == kScanLeft || key == kScanRight || key == kScanUp || key == kScanDown) {
    if (key == kScanLeft) {
      x = static_cast<int16_t>(x - kArrowStep);
      if (x < 0) {
        x = 0;
      }
    } else if (key == kScanRight) {
      x = static_cast<int16_t>(x + kArrowStep);
    } else if (key == kScanUp) {
      y = static_cast<int16_t>(y - kArrowStep);
    } else {
      y = static_cast<int16_t>(y + kArrowStep);
    }
    machine_.set_mouse_position(x, y);
    pointer = machine_.mouse_status();
    x = pointer.x;
    y = pointer.y;
  }
  // The zone under the pointer.
  uint8_t zone = hit_test(x, y);
  // A panel key is its button pressed in this poll and released in the next, as if the
  // pointer were over the button for those two polls; a disabled button ignores it.
  bool key_down = false;
  bool key_up = false;
  if (key_release_zone_ != 0) {
    zone = key_release_zone_;
    key_release_zone_ = 0;
    key_up = true;
  } else if (held_button_ == 0 && !machine_.panel_keys().empty() && !is_button_down()) {
    const uint8_t button = button_zone(*machine_.panel_keys().take());
    if (screen_.button_states()[button - kFirstButton] == 0) {
      zone = button;
      key_down = true;
      key_release_zone_ = button;
    }
  }
  // The link line under the pointer shows inverted.
  if (zone != highlighted_zone_) {
    if (highlighted_zone_ != 0 && has_link(highlighted_zone_)) {
      copy_half_line(highlighted_zone_, 0x00);
    }
    if (is_line_zone(zone) && has_link(zone)) {
      highlighted_zone_ = zone;
      copy_half_line(zone, 0xFF);
    } else {
      highlighted_zone_ = 0;
    }
  }
  // A line fires on press, a button on release over itself.
  const bool down = key_down || (!key_up && is_button_down());
  if (down) {
    if (held_button_ != 0 || zone == 0) {
      return 0;
    }
    if (is_line_zone(zone)) {
      return zone;
    }
    if (is_button_zone(zone)) {
      held_button_ = zone;
      screen_.draw_button_down(zone);
    }
    return 0;
  }
  if (held_button_ == 0) {
    return 0;
  }
  const uint8_t released = held_button_;
  held_button_ = 0;
  screen_.draw_button_up(released);
  return zone == released ? released : 0;
}

}  // namespace input
