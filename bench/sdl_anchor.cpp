// The anchors of the reader's window figures: minimal SDL programs doing what the reader's
// window does, on the same upload path (SDL's window surface, on X11 the shared-memory
// image put to the server by the rectangle, SDL_HINT_FRAMEBUFFER_ACCELERATION off as the
// reader sets it), watched by the same bench/x_watch.
//
//   sdl_anchor draw
//     The floor of start-up: SDL's video, a 640 x 480 window (the reader's size on the
//     bench's display), one fill of a colour that is not black, shown; then it waits for
//     its closing (SIGTERM) and draws again when exposed. Nothing else.
//
//   sdl_anchor transitions WIDTH HEIGHT X Y
//     A WIDTH x HEIGHT window at (X, Y) showing a 640 x 480 picture placed as the reader's
//     `sharp` mode places it (window_mapping.h), text-like pages in its text area (rows 48
//     to 431). PgDn and PgUp run the column wipe to the other page, Down and Up the slide-in:
//     the reader's steps at the reader's nominal times, each step written into the 640 x 480
//     picture, scaled into the window's pixels by SDL (nearest) over the rectangle that
//     changed and handed to the display as that rectangle:
//       - wipe: 80 steps, one column of 8 pixels each, from the right; the first shown at
//         once, step k at (k + 1) x 3.6 ms after the key (speed 180: 180 x 20 us);
//       - slide-in: 20 steps, the page's left part growing in from the right edge (widths
//         1, 5, ..., 73, 80 columns); the first at once, step k at (k + 1) frames of 60 Hz.
//     Each step is scaled before its time and put at its time, as the reader does. Prints
//     "ready" once the window shows its first page.

#include <SDL.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "hosts/window_mapping.h"

namespace {

constexpr int kW = 640;
constexpr int kH = 480;
constexpr int kTextTop = 48;
constexpr int kTextRows = 384;
constexpr int kColumns = 80;
constexpr uint64_t kWipeStepUs = 180 * 20;
constexpr uint64_t kFrameUs = 1000000 / 60;

// Its own clock and sleep, not the reader's: the anchor shares nothing with what it is the
// anchor of but the arithmetic of where the picture stands in the window.
uint64_t now_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

void sleep_until_us(uint64_t t_us) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(t_us / 1000000u);
  t.tv_nsec = static_cast<long>((t_us % 1000000u) * 1000u);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

SDL_Window* open_window(const char* title, int x, int y, int w, int h) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "sdl_anchor: %s\n", SDL_GetError());
    std::exit(1);
  }
  SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
  if (window == nullptr) {
    std::fprintf(stderr, "sdl_anchor: %s\n", SDL_GetError());
    std::exit(1);
  }
  return window;
}

int draw() {
  SDL_Window* window =
      open_window("vx anchor draw", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kW, kH);
  const auto fill = [window] {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0x20, 0x40, 0x80));
    SDL_UpdateWindowSurface(window);
  };
  fill();
  SDL_Event e;
  while (SDL_WaitEvent(&e) != 0 && e.type != SDL_QUIT) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_EXPOSED) {
      fill();
    }
  }
  SDL_Quit();
  return 0;
}

// A text-like page: lines of 16 pixels, 12 of them glyph-like bits over a background.
void make_page(std::vector<uint32_t>& px, uint32_t seed, uint32_t ink, uint32_t paper) {
  px.assign(static_cast<size_t>(kW) * kH, 0x000000u);
  uint32_t s = seed;
  for (int y = kTextTop; y < kTextTop + kTextRows; ++y) {
    const bool glyph_row = (y - kTextTop) % 16 >= 2 && (y - kTextTop) % 16 < 14;
    for (int x = 0; x < kW; ++x) {
      s = s * 1664525u + 1013904223u;
      px[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] =
          glyph_row && (s >> 29) < 3 ? ink : paper;
    }
  }
  for (int y = 0; y < kTextTop; ++y) {
    for (int x = 0; x < kW; ++x) {
      px[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] = 0x305070u;
    }
  }
}

class Transitions {
 public:
  Transitions(int w, int h, int x, int y)
      : window_(open_window("vx anchor transitions", x, y, w, h)),
        picture_(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888)) {
    make_page(pages_[0], 1, 0xF0F0F0u, 0x0000A0u);
    make_page(pages_[1], 2, 0x101010u, 0xC0C0C0u);
    SDL_SetSurfaceBlendMode(picture_, SDL_BLENDMODE_NONE);
    set_page(0);
    redraw();
  }

  int run() {
    std::printf("ready\n");
    std::fflush(stdout);
    SDL_Event e;
    while (SDL_WaitEvent(&e) != 0 && e.type != SDL_QUIT) {
      if (e.type == SDL_WINDOWEVENT) {
        redraw();
      } else if (e.type == SDL_KEYDOWN && e.key.repeat == 0) {
        switch (e.key.keysym.scancode) {
          case SDL_SCANCODE_PAGEDOWN:
          case SDL_SCANCODE_PAGEUP:
            wipe();
            break;
          case SDL_SCANCODE_DOWN:
          case SDL_SCANCODE_UP:
            slide();
            break;
          default:
            break;
        }
      }
    }
    SDL_Quit();
    return 0;
  }

 private:
  uint32_t* row(int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture_->pixels) +
                                       static_cast<size_t>(y) *
                                           static_cast<size_t>(picture_->pitch));
  }
  void set_page(int p) {
    for (int y = 0; y < kH; ++y) {
      std::memcpy(row(y), &pages_[p][static_cast<size_t>(y) * kW], kW * sizeof(uint32_t));
    }
  }
  hosts::ImageRect image() {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return hosts::place_image(hosts::ScaleMode::kSharp, w, h).image;
  }
  void redraw() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    SDL_FillRect(surface, nullptr, 0);
    const hosts::ImageRect im = image();
    SDL_Rect to{im.x, im.y, im.w, im.h};
    SDL_BlitScaled(picture_, nullptr, surface, &to);
    SDL_UpdateWindowSurface(window_);
  }
  // Scales the picture's columns [x0, x1) of the text area into the window's pixels.
  SDL_Rect scale_columns(int x0, int x1) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    const hosts::ImageRect im = image();
    const int ox0 = im.x + x0 * im.w / kW;
    const int ox1 = im.x + (x1 * im.w + kW - 1) / kW;
    const int oy0 = im.y + kTextTop * im.h / kH;
    const int oy1 = im.y + ((kTextTop + kTextRows) * im.h + kH - 1) / kH;
    SDL_Rect from{x0, kTextTop, x1 - x0, kTextRows};
    SDL_Rect to{ox0, oy0, ox1 - ox0, oy1 - oy0};
    SDL_BlitScaled(picture_, &from, surface, &to);
    return {ox0, oy0, ox1 - ox0, oy1 - oy0};
  }
  // Shows the rectangle at `due_us` (0: at once).
  void put(const SDL_Rect& r, uint64_t due_us) {
    if (due_us != 0) {
      sleep_until_us(due_us);
    }
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
  }

  void wipe() {
    const uint64_t t0 = now_us();
    page_ = 1 - page_;
    const std::vector<uint32_t>& to = pages_[page_];
    for (int k = 0; k < kColumns; ++k) {
      const int c = kColumns - 1 - k;
      for (int y = kTextTop; y < kTextTop + kTextRows; ++y) {
        std::memcpy(row(y) + 8 * c, &to[static_cast<size_t>(y) * kW + 8 * static_cast<size_t>(c)],
                    8 * sizeof(uint32_t));
      }
      put(scale_columns(8 * c, 8 * c + 8), k == 0 ? 0 : t0 + (k + 1) * kWipeStepUs);
    }
  }

  void slide() {
    const uint64_t t0 = now_us();
    page_ = 1 - page_;
    const std::vector<uint32_t>& to = pages_[page_];
    int w = 1;
    for (int k = 0;; ++k) {
      for (int y = kTextTop; y < kTextTop + kTextRows; ++y) {
        std::memcpy(row(y) + 8 * (kColumns - w), &to[static_cast<size_t>(y) * kW],
                    8 * static_cast<size_t>(w) * sizeof(uint32_t));
      }
      put(scale_columns(8 * (kColumns - w), kW), k == 0 ? 0 : t0 + (k + 1) * kFrameUs);
      if (w == kColumns) {
        break;
      }
      w = w + 4 < 77 ? w + 4 : kColumns;
    }
  }

  SDL_Window* window_;
  SDL_Surface* picture_;
  std::vector<uint32_t> pages_[2];
  int page_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "draw") {
    return draw();
  }
  if (argc == 6 && std::string_view(argv[1]) == "transitions") {
    Transitions t(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    return t.run();
  }
  std::fprintf(stderr, "usage: sdl_anchor draw | sdl_anchor transitions WIDTH HEIGHT X Y\n");
  return 2;
}
