#include "shell/engine_parts.h"

#include <utility>

namespace shell {

EngineParts::EngineParts(platform::Machine& machine, container::Fatal& fatal, EngineHooks hooks)
    : container(machine, fatal),
      stream(machine, container, fatal),
      palette(machine),
      screen(machine, palette, blocks, std::move(hooks.transitions)),
      fonts(machine, screen, blocks),
      layout(machine, fonts, screen),
      input(machine, screen, layout.links(), fatal),
      pictures(machine, stream, palette, screen, input, fatal, std::move(hooks.viewer),
               hooks.picture_observer),
      music(machine, container, fatal),
      config(machine, container) {}

void EngineParts::load_screen_resources() {
  for (const auto& [block, member] :
       {std::pair{&blocks.inline_pictures, screen::kInlinePicturesMember},
        std::pair{&blocks.font, article::kFontMember},
        std::pair{&blocks.panel, screen::kPanelMember}}) {
    if (*block == 0) {
      *block = container.load_member(member);
    }
  }
}

}  // namespace shell
