#include "picture/pictures.h"

#include <utility>

#include "input/input.h"
#include "platform/machine.h"
#include "screen/palette.h"
#include "screen/screen.h"

namespace picture {

Pictures::Pictures(platform::Machine& machine, container::MemberStream& stream,
                   screen::Palette& palette, screen::Screen& screen, input::Input& input,
                   container::Fatal& fatal, ViewerHooks hooks, PictureObserver* observer)
    : machine_(machine),
      palette_(palette),
      screen_(screen),
      input_(input),
      hooks_(std::move(hooks)),
      loader_(machine, stream, palette, fatal, observer) {}

void Pictures::show_picture(std::string_view name) {
  // The pointer is neither hidden nor shown around the picture; its position comes back.
  const platform::MouseDriver::Status kept = machine_.mouse_status();
  load_picture(name);
  if (music_after_picture_ && hooks_.start_music) {
    hooks_.start_music();
  }
  input_.wait_button_down();
  screen_.build_reader_screen();
  if (hooks_.show_article) {
    hooks_.show_article();
  }
  // Only a 256-colour picture has the pointer set up again.
  if (planes() == 8) {
    input_.set_up_pointer();
  }
  machine_.set_mouse_position(kept.x, kept.y);
  machine_.show_pointer();
  palette_.fade_to_scheme();
}

void Pictures::show_intro_picture() {
  show_picture(kIntroPicture);
  music_after_picture_ = false;
}

void Pictures::load_picture(std::string_view name) {
  loader_.load(name);
}

}  // namespace picture
