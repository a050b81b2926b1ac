#include "desktop/sdl/sdl_keys_help.h"

#include <SDL.h>

#include <algorithm>
#include <utility>

#include "codepage/codepage.h"
#include "hosts/reading_view.h"
#include "hosts/sdl/modal_loop.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/text/text_box.h"
#include "hosts/text/vga_text_font.h"

namespace desktop {
namespace {

// A key that closes the box: any but a modifier alone.
bool closes(const SDL_KeyboardEvent& key) {
  switch (key.keysym.sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
      return false;
    default:
      return key.repeat == 0;
  }
}

}  // namespace

bool show_keys_help(hosts::SdlWindow& window, const std::vector<std::string>& utf8_lines) {
  if (!window.is_open()) {
    return true;
  }
  const hosts::SdlWindow::KeptFrame screen = window.kept_frame();
  if (screen.width <= 0 || screen.height <= 0 ||
      screen.pixels.size() <
          static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height)) {
    return true;  // no page shown yet
  }
  // A smaller picture mode (320 x 200, 640 x 350) is drawn on a 640 x 480 frame, which the
  // window shows at the same 4:3 as the mode itself, so that every line of the box fits.
  const int width = std::max(screen.width, hosts::kReaderScreenWidth);
  const int height = std::max(screen.height, hosts::kReaderScreenHeight);
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const int from_y = y * screen.height / height;
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<size_t>(y * width + x)] =
          screen.pixels[static_cast<size_t>(from_y * screen.width + x * screen.width / width)];
    }
  }
  std::vector<std::string> lines;
  for (const std::string& utf8 : utf8_lines) {
    lines.push_back(codepage::displayable_bytes(utf8));
  }
  hosts::draw_text_box(pixels, width, height, lines, hosts::vga_text_font());
  bool shown = true;
  const bool quit = hosts::run_modal(
      window,
      [&] {
        if (shown) {
          window.present({width, height, pixels.data()}, false, 0, 0);
          shown = false;
        }
        return true;
      },
      [&](const SDL_Event& event) {
        shown = shown || event.type == SDL_WINDOWEVENT;
        return !(event.type == SDL_MOUSEBUTTONDOWN ||
                 (event.type == SDL_KEYDOWN && closes(event.key)));
      });
  // The page as it was; the key or button that closed the box is let go of before the
  // reader reads its input again, so that it presses nothing there.
  hosts::give_back(window, screen, quit, true);
  return !quit;
}

}  // namespace desktop
