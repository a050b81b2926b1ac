#include "hosts/web/dom_keys.h"

#include <algorithm>
#include <array>

namespace hosts {
namespace {

struct CodeUsage {
  std::string_view code;
  int usage;
};

// Letters and digits are computed below; this is the rest of the 101/102-key keyboard.
constexpr std::array<CodeUsage, 58> kCodes = {{
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equal", 46},
    {"BracketLeft", 47},
    {"BracketRight", 48},
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Quote", 52},
    {"Backquote", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"CapsLock", 57},
    {"F1", 58},
    {"F2", 59},
    {"F3", 60},
    {"F4", 61},
    {"F5", 62},
    {"F6", 63},
    {"F7", 64},
    {"F8", 65},
    {"F9", 66},
    {"F10", 67},
    {"F11", 68},
    {"F12", 69},
    {"PrintScreen", 70},
    {"ScrollLock", 71},
    {"Pause", 72},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumLock", 83},
    {"NumpadDivide", 84},
    {"NumpadMultiply", 85},
    {"NumpadSubtract", 86},
    {"NumpadAdd", 87},
    {"NumpadEnter", 88},
    {"NumpadDecimal", 99},
    {"IntlBackslash", 100},
    {"ControlLeft", 224},
    {"ShiftLeft", 225},
    {"AltLeft", 226},
    {"MetaLeft", 227},
    {"ControlRight", 228},
    {"ShiftRight", 229},
    {"AltRight", 230},
    {"MetaRight", 231},
}};

}  // namespace

std::optional<int> usb_usage_for_dom_code(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z') {
    return 4 + (code[3] - 'A');
  }
  if (code.size() == 6 && code.substr(0, 5) == "Digit" && code[5] >= '0' && code[5] <= '9') {
    return code[5] == '0' ? 39 : 30 + (code[5] - '1');
  }
  if (code.size() == 7 && code.substr(0, 6) == "Numpad" && code[6] >= '0' && code[6] <= '9') {
    return code[6] == '0' ? 98 : 89 + (code[6] - '1');
  }
  for (const CodeUsage& entry : kCodes) {
    if (entry.code == code) {
      return entry.usage;
    }
  }
  return std::nullopt;
}

ImageRect web_display_rect(int avail_w, int avail_h, double device_pixel_ratio) {
  const int scale = std::min(avail_w / kBaseWindowWidth, avail_h / kBaseWindowHeight);
  const bool small = !(device_pixel_ratio > 0) || avail_w < device_pixel_ratio * kBaseWindowWidth ||
                     avail_h < device_pixel_ratio * kBaseWindowHeight;
  if (scale < 1 || small) {
    return fit_image_4_3(avail_w, avail_h);
  }
  const int w = kBaseWindowWidth * scale;
  const int h = kBaseWindowHeight * scale;
  return {(avail_w - w) / 2, (avail_h - h) / 2, w, h};
}

}  // namespace hosts
