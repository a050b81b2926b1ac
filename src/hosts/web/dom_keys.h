#pragma once
// The browser names a key by where it sits (KeyboardEvent.code, "KeyA", "ArrowUp"); the PC
// keyboard of pc_keys.h is named by USB HID usage, the same positions. This maps one to
// the other, and gives the page's display layout, both free of the browser's API.

#include <optional>
#include <string_view>

#include "hosts/window_mapping.h"

namespace hosts {

// The USB HID usage of a KeyboardEvent.code, or nothing for a code the PC keyboard lacks.
std::optional<int> usb_usage_for_dom_code(std::string_view code);

// Where the screen stands in a display area of avail_w x avail_h device pixels, with
// `device_pixel_ratio` device pixels to a CSS pixel: the largest whole multiple of 640 x 480
// that fits, centred, so that every emulated pixel is the same size; an area smaller than
// 640 x 480 CSS pixels (a phone, either way round) or than 640 x 480 device pixels gets the
// largest 4:3 fit instead, so that the screen is as large as it can be.
ImageRect web_display_rect(int avail_w, int avail_h, double device_pixel_ratio = 1);

}  // namespace hosts
