#pragma once
// The window's look and the arithmetic of the real host, kept free of SDL so that it can be
// tested directly: how the picture fills the window (ScaleMode, which the settings file and
// the command line name), where the emulated screen stands in the window, how window positions
// become mouse driver coordinates and back, the pointer's shape and drawing, and how long an idle
// poll waits.
//
// The screen is always shown at 4:3, as a VGA monitor shows every mode: 640x480 as it is,
// 320x200 and 640x350 stretched. Mouse coordinates are 640 wide in every mode; their height
// is the mode's own (480 in 12h, 350 in 10h, 200 in 0Dh and 13h).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <optional>

namespace hosts {

// How the 4:3 picture fills the window: `sharp` a whole multiple where that fills the
// window well, else a whole-multiple pre-scale smoothed the rest of the way (every stroke
// keeps one width); `integer` whole multiples only, with black bars; `nearest` any size,
// each pixel repeated as it falls.
enum class ScaleMode { kSharp, kInteger, kNearest };

std::optional<ScaleMode> parse_scale_mode(std::string_view name);
std::string_view scale_mode_name(ScaleMode mode);

inline constexpr int kMouseWidth = 640;
inline constexpr int kBaseWindowWidth = 640;
inline constexpr int kBaseWindowHeight = 480;

struct ImageRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

struct Point {
  int x = 0;
  int y = 0;
};

// The largest 4:3 rectangle inside an out_w x out_h area, centred: bars above and below or
// at the sides when the area's aspect differs.
ImageRect fit_image_4_3(int out_w, int out_h);

// How a scale mode places the 4:3 picture in an out_w x out_h area, and how the frame gets
// there: `prescale` > 0 means the frame is first enlarged by whole multiples to that many
// times 640 x 480 (each pixel repeated) and then smoothed down to `image`; 0 means each
// pixel is repeated as it falls (exact whole multiples in `sharp` and `integer`).
struct Placement {
  ImageRect image;
  int prescale = 0;
};
// `sharp`: a whole multiple of 640 x 480 when it covers at least kSharpWholeShare of the
// largest 4:3 rectangle, else that rectangle through a pre-scale; `integer`: the largest
// whole multiple that fits (the largest 4:3 rectangle when not even 1 fits); `nearest`: the
// largest 4:3 rectangle.
inline constexpr double kSharpWholeShare = 0.9;
Placement place_image(ScaleMode mode, int out_w, int out_h);

// The largest integer multiple of 640x480 that fits into avail_w x avail_h; at least 1.
int default_window_scale(int avail_w, int avail_h);

// A window's size and, when `placed`, its place on the desktop.
struct WindowPlace {
  ImageRect rect;
  bool placed = false;
};
// A kept window fitted to the displays (their usable areas; none: kept as it is): it goes on
// the display it overlaps most, no larger than that display and wholly on it; a window on no
// display goes to the first one, placed by the system.
WindowPlace fit_window_to_displays(WindowPlace wanted, const std::vector<ImageRect>& displays);

// A window position (pixel) inside or outside `image` -> mouse coordinates (not clamped;
// the mouse driver clamps into its ranges).
Point window_to_mouse(const ImageRect& image, int mode_height, int wx, int wy);

// A window position that window_to_mouse maps back onto (mx, my) whenever the image is at
// least 640 x mode_height pixels large.
Point mouse_to_window(const ImageRect& image, int mode_height, int mx, int my);

// Mouse coordinates -> the frame pixel under the pointer's hot spot.
Point mouse_to_frame(int frame_w, int frame_h, int mode_height, int mx, int my);

// The mouse driver's default pointer: a white arrow with a black outline; the hot spot is
// the tip, the top-left pixel. 'X' black, 'o' white, '.' transparent.
inline constexpr int kPointerWidth = 11;
inline constexpr int kPointerHeight = 19;
inline constexpr std::array<std::string_view, kPointerHeight> kPointerShape = {
    "X..........",  //
    "XX.........",  //
    "XoX........",  //
    "XooX.......",  //
    "XoooX......",  //
    "XooooX.....",  //
    "XoooooX....",  //
    "XooooooX...",  //
    "XoooooooX..",  //
    "XooooooooX.",  //
    "XoooooooooX",  //
    "XooooooXXXX",  //
    "XoooXooX...",  //
    "XooXXooX...",  //
    "XoX..XooX..",  //
    "XX...XooX..",  //
    "X.....XooX.",  //
    "......XooX.",  //
    ".......XX..",  //
};

// Draws the pointer with its hot spot at (hot_x, hot_y) into 0xRRGGBB pixels of a
// width x height image whose rows are `stride` pixels apart; parts outside are clipped.
void draw_pointer(uint32_t* pixels, int width, int height, int stride, int hot_x, int hot_y);

// How long an idle poll may wait for a host event, in milliseconds: up to `max_ms`, but
// not past `until_us` by more than the millisecond's rounding; at least 1.
int wait_ms_until(uint64_t now_us, uint64_t until_us, int max_ms);
// The same until the next frame boundary (none when `frame_period_us` is 0).
int idle_wait_ms(uint64_t now_us, uint64_t frame_period_us, int max_ms);

}  // namespace hosts
