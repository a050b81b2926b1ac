#pragma once
// The product the SDL backend runs under, as the backend sees it: the one way from the
// backend up. The backend gives the machine a window, input, sound and a terminal
// (sdl_host.h); what a key, a pointer read or a program link means beyond that is the
// product's word, asked here in the backend's own terms (SDL's events, the machine's input
// sink, the program's file). The desktop reader answers it (desktop/sdl/sdl_desktop.h); a
// backend without a product hands every key to the machine and runs every program it is
// asked to.

#include <SDL_events.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os {
class ProgramFile;
}
namespace platform {
class InputSink;
}

namespace hosts {

class SdlProduct {
 public:
  virtual ~SdlProduct() = default;

  // What a key pressed means to the product, and so what the backend does with it.
  enum class KeyMeaning {
    kMachine,     // nothing of the product's: the machine gets it (a Shift: the button)
    kTaken,       // the product carried it out; the machine does not see it
    kTapButton,   // the button pressed as a click's, let go once the press has been seen
    kFollowLink,  // the button pressed where the product put the pointer, let go once read
    // A Shift held back: released alone it was a tap of the button; a key the product takes
    // while it is held makes it that key's modifier, any other key hands it on.
    kHoldShift,
  };
  // A key went down over the machine's screen, `input` the machine's input; over text mode
  // in the window `input` is null, and only kTaken counts there. `next`: the event queued
  // right behind the key (the text the keyboard's layout typed with it), if any.
  virtual KeyMeaning key_down(const SDL_KeyboardEvent& key, const SDL_Event* next,
                              platform::InputSink* input) = 0;
  // Whether the key stays queued for the next pointer read: Enter right after the product
  // put the pointer on a link, which the machine has to read there first.
  virtual bool key_waits(const SDL_KeyboardEvent& key) = 0;
  // The mouse moved or was pressed over the window.
  virtual void pointer_used() = 0;

  // At every pointer read over the machine's screen, before the window's events.
  virtual void pointer_read(platform::InputSink& input) = 0;
  // After them, with the window's events handed on: the product's own screens may come over
  // the page now (asked for by a key).
  virtual void after_events(platform::InputSink& input) = 0;
  // At each pointer read that may wait for the user, once the screen is shown: for work that
  // must not hold back what the user sees.
  virtual void idle() = 0;
  // When the product next needs a pointer read of its own, on the backend's clock
  // (Host::now_us); UINT64_MAX for never.
  virtual uint64_t next_deadline_us() = 0;

  // Whether the machine's screen shows a page of text rather than a picture: the window's
  // reading views are for pages only.
  virtual bool shows_text_page() = 0;

  // Whether the program of a program link may run (Host::confirm_program); `fenced`: it
  // would run in the sandbox.
  virtual bool confirm_program(const os::ProgramFile& program, std::string_view dos_path,
                               bool fenced) = 0;
  // The only files the sandbox shows the program (the container, the program); none: the
  // whole folder.
  virtual std::vector<std::string> fence_files(const os::ProgramFile& program) = 0;
};

}  // namespace hosts
