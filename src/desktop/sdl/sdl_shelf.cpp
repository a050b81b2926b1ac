#include "desktop/sdl/sdl_shelf.h"

#include <SDL.h>

#include <algorithm>

#include "codepage/codepage.h"
#include "desktop/sdl/sdl_keys.h"
#include "hosts/sdl/modal_loop.h"
#include "hosts/sdl/sdl_window.h"
#include "hosts/text/text_renderer.h"
#include "hosts/text/vga_text_font.h"

namespace desktop {
namespace {

std::optional<ShelfKey> shelf_key(const SDL_Keysym& key) {
  switch (key.scancode) {
    case SDL_SCANCODE_UP:
      return ShelfKey::kUp;
    case SDL_SCANCODE_DOWN:
      return ShelfKey::kDown;
    case SDL_SCANCODE_PAGEUP:
      return ShelfKey::kPageUp;
    case SDL_SCANCODE_PAGEDOWN:
      return ShelfKey::kPageDown;
    case SDL_SCANCODE_HOME:
      return ShelfKey::kHome;
    case SDL_SCANCODE_END:
      return ShelfKey::kEnd;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return ShelfKey::kEnter;
    case SDL_SCANCODE_TAB:
      return ShelfKey::kTab;
    case SDL_SCANCODE_BACKSPACE:
      return ShelfKey::kBackspace;
    case SDL_SCANCODE_ESCAPE:
      return ShelfKey::kEscape;
    default:
      return std::nullopt;
  }
}

}  // namespace

ShelfOutcome run_shelf(hosts::SdlWindow& window, IssueShelf& shelf, const IssueCheck& check,
                       const KeyBindings& keys) {
  ShelfOutcome outcome;
  if (!window.is_open()) {
    return outcome;
  }
  const hosts::SdlWindow::KeptFrame kept = window.kept_frame();
  // The key that asked for the shelf may still come as text: it is not typed on the line.
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_TEXTINPUT);
  window.set_mode_height(hosts::kTextFrameHeight);
  hosts::TextScreen screen;
  hosts::TextRenderer renderer(hosts::vga_text_font());
  int pressed_row = -1;
  bool dirty = true;
  bool blink_shown = true;
  const auto step = [&] {
    if (shelf.chosen()) {
      if (const std::optional<std::string> why = check(*shelf.chosen())) {
        shelf.refuse(*why);
      } else {
        outcome.chosen = shelf.chosen();
        return false;
      }
    }
    if (shelf.closed()) {
      return false;
    }
    const bool blink = hosts::text_cursor_shown(hosts::modal_now_us());
    if (dirty || blink != blink_shown) {
      dirty = false;
      blink_shown = blink;
      shelf.draw(screen);
      window.present(renderer.render(screen, blink), false, 0, 0);
    }
    return true;
  };
  const auto handle = [&](const SDL_Event& event) {
    dirty = true;
    switch (event.type) {
      case SDL_TEXTINPUT:
        shelf.type(event.text.text);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (event.button.button != SDL_BUTTON_LEFT) {
          break;
        }
        const hosts::Point p = window.window_to_mouse(event.button.x, event.button.y);
        const int row = p.y / hosts::kTextCellHeight;
        if (event.type == SDL_MOUSEBUTTONDOWN) {
          pressed_row = row;
        } else if (row == pressed_row) {
          shelf.click(row, p.x / hosts::kTextCellWidth);
        }
        break;
      }
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        if (keys.is(key_press(event.key), Action::kFullscreen)) {
          if (event.key.repeat == 0) {
            window.toggle_fullscreen();
          }
        } else if ((key.mod & KMOD_CTRL) && key.scancode == SDL_SCANCODE_V) {
          if (char* text = SDL_GetClipboardText()) {
            shelf.type(text);
            SDL_free(text);
          }
        } else if (const auto k = shelf_key(key)) {
          shelf.key(*k);
        }
        break;
      }
      default:
        break;
    }
    return true;
  };
  // The cursor's next blink is the shelf's only deadline.
  const auto next_blink = [] {
    return hosts::HostDeadlines{.cursor_blink = hosts::next_cursor_blink_us(hosts::modal_now_us())};
  };
  outcome.quit = hosts::run_modal(window, step, handle, next_blink);
  if (kept.width > 0 && kept.height > 0) {
    window.set_mode_height(kept.height);
    hosts::give_back(window, kept, outcome.quit);
  }
  return outcome;
}

OfferOutcome offer_in_window(hosts::SdlWindow& window, const std::vector<std::string>& lines,
                             const KeyBindings& keys) {
  OfferOutcome outcome;
  if (!window.is_open()) {
    return outcome;
  }
  const hosts::SdlWindow::KeptFrame kept = window.kept_frame();
  if (kept.width < hosts::kTextFrameWidth || kept.height < hosts::kTextFrameHeight) {
    return outcome;  // no reader screen to show it over
  }
  // The box in text cells, centred on the text screen, which is centred on the frame.
  constexpr uint8_t kBox = 0x1F;
  size_t widest = 0;
  std::vector<std::string> shown;
  for (const std::string& line : lines) {
    shown.push_back(codepage::displayable_bytes(line).substr(0, hosts::TextScreen::kColumns - 6));
    widest = std::max(widest, shown.back().size());
  }
  const int w = static_cast<int>(widest) + 4;
  const int h = static_cast<int>(shown.size()) + 2;
  const int left = (hosts::TextScreen::kColumns - w) / 2;
  const int top = (hosts::TextScreen::kRows - h) / 2;
  hosts::TextScreen screen;
  screen.put_at(top, left, "\xC9" + std::string(static_cast<size_t>(w - 2), '\xCD') + "\xBB", kBox);
  for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
    std::string row = shown[static_cast<size_t>(i)];
    row.resize(widest, ' ');
    screen.put_at(top + 1 + i, left, "\xBA " + row + " \xBA", kBox);
  }
  screen.put_at(top + h - 1, left,
                "\xC8" + std::string(static_cast<size_t>(w - 2), '\xCD') + "\xBC", kBox);
  screen.set_cursor({hosts::TextScreen::kRows - 1, 0});
  hosts::TextRenderer renderer(hosts::vga_text_font());
  const platform::Frame text = renderer.render(screen, false);
  const int dx = (kept.width - hosts::kTextFrameWidth) / 2;
  const int dy = (kept.height - hosts::kTextFrameHeight) / 2;
  std::vector<uint32_t> pixels = kept.pixels;
  const int x0 = left * hosts::kTextCellWidth;
  const int y0 = top * hosts::kTextCellHeight;
  const int x1 = (left + w) * hosts::kTextCellWidth;
  const int y1 = (top + h) * hosts::kTextCellHeight;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      pixels[static_cast<size_t>(y + dy) * static_cast<size_t>(kept.width) +
             static_cast<size_t>(x + dx)] =
          text.pixels[static_cast<size_t>(y) * static_cast<size_t>(hosts::kTextFrameWidth) +
                      static_cast<size_t>(x)];
    }
  }
  window.present({kept.width, kept.height, pixels.data()}, kept.pointer_visible, kept.pointer_x,
                 kept.pointer_y);
  SDL_PumpEvents();
  SDL_FlushEvent(SDL_TEXTINPUT);
  bool pressed = false;  // a button went down while the box showed (not the intro's own)
  const auto handle = [&](const SDL_Event& event) {
    switch (event.type) {
      case SDL_MOUSEBUTTONDOWN:
        pressed = true;
        return true;
      case SDL_MOUSEBUTTONUP: {
        if (!pressed) {
          return true;
        }
        const hosts::Point p = window.window_to_mouse(event.button.x, event.button.y);
        outcome.accepted = p.x >= x0 + dx && p.x < x1 + dx && p.y >= y0 + dy && p.y < y1 + dy;
        return false;
      }
      case SDL_KEYDOWN: {
        const SDL_Keysym& key = event.key.keysym;
        const bool modifier =
            key.scancode >= SDL_SCANCODE_LCTRL && key.scancode <= SDL_SCANCODE_RGUI;
        if (keys.is(key_press(event.key), Action::kFullscreen)) {
          if (event.key.repeat == 0) {
            window.toggle_fullscreen();
          }
        } else if (!modifier && event.key.repeat == 0) {
          outcome.accepted =
              key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER;
          return false;
        }
        return true;
      }
      default:
        return true;
    }
  };
  outcome.quit = hosts::run_modal(
      window, [] { return true; }, handle);
  hosts::give_back(window, kept, outcome.quit);
  return outcome;
}

}  // namespace desktop
