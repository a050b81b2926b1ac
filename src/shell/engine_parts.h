#pragma once
// The reader's engine, wired once: every part over one machine, each given the others it
// works with as the reader's start-up needs them (the container and the member stream, the
// palette and the screen over the screen resources' blocks, the fonts and the page layout,
// the pointer and buttons over the layout's link table, the picture viewer, the host side of
// the music, the configuration), all ending through one Fatal. The reader owns one
// (shell::Reader); every other program runs the same wiring through the rig (rig::Engine),
// never a second copy of it. What the parts ask of the layers above them comes in `hooks`.

#include <cstdint>
#include <functional>

#include "article/fonts.h"
#include "article/layout.h"
#include "config/config.h"
#include "container/container.h"
#include "container/fatal.h"
#include "container/member_stream.h"
#include "input/input.h"
#include "music/music.h"
#include "picture/pictures.h"
#include "platform/machine.h"
#include "screen/palette.h"
#include "screen/screen.h"

namespace shell {

struct EngineHooks {
  // What the page transitions look at: whether music plays, and the speed value that paces
  // the wipe.
  screen::TransitionInputs transitions;
  // What the picture viewer calls around a picture (start the music, show the article).
  picture::ViewerHooks viewer;
  // Told what the picture loader meets; none by default.
  picture::PictureObserver* picture_observer = nullptr;
};

struct EngineParts {
  EngineParts(platform::Machine& machine, container::Fatal& fatal, EngineHooks hooks);
  EngineParts(const EngineParts&) = delete;
  EngineParts& operator=(const EngineParts&) = delete;

  // The three screen resources, "VX.PIC", "VX.CHR" and "MENU.PIC", whole, in the reader's
  // order; a block already loaded is kept. A member that cannot be loaded ends through the
  // Fatal, the blocks before it loaded.
  void load_screen_resources();

  // The screen resources, each 0 until loaded.
  screen::ResourceBlocks blocks{};
  container::Container container;
  container::MemberStream stream;
  screen::Palette palette;
  screen::Screen screen;
  article::Fonts fonts;
  article::PageLayout layout;
  input::Input input;
  picture::Pictures pictures;
  music::Music music;
  config::Config config;
};

}  // namespace shell
