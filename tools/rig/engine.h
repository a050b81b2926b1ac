#pragma once
// The engine as every program besides the reader runs it (each vxtool verb, the exporter, the
// benches, the tests' helpers): one machine over a folder that holds the container, with the
// reader's own parts on it, wired as the reader wires them (shell/engine_parts.h: container,
// member stream, palette, screen, fonts, page layout, input, the picture viewer and its
// loader, configuration, the host side of the music) and the engine's Fatal ending an
// operation with an EngineError.
//
// Set up as the reader sets itself up: the program keeps its 64 KB, so the members' blocks
// land where the reader's do; the three screen resources are loaded once, as the reader
// loads them, when first needed.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "hosts/headless/headless_host.h"
#include "platform/dos/dos_memory.h"
#include "platform/machine.h"
#include "shell/engine_parts.h"
#include "tools/rig/engine_error.h"

namespace rig {

struct EngineSetup {
  // The machine's current directory: where the container is "Vx#4.exe".
  std::filesystem::path folder = ".";
  // The host the machine runs on; a headless host of the engine's own when none is given.
  platform::Host* host = nullptr;
  // What the transitions of `Screen::show_page` look at: whether music plays, and the speed
  // value that paces the wipe. By default no music and speed 0, so pages are copied plainly.
  std::function<bool()> music_playing = [] { return false; };
  std::function<uint8_t()> speed_value = [] { return uint8_t{0}; };
  bool mouse_installed = true;
  // Told what the picture loader meets (a mask plane, an unknown compression); none by default.
  picture::PictureObserver* picture_observer = nullptr;
  // What the picture viewer does around a picture, where the reader starts the music and
  // shows the article again; nothing by default.
  picture::ViewerHooks viewer = {};
  // The DOS memory the machine has; the reader's machine by default.
  platform::DosMemoryLayout memory = {};
};

class Engine {
 public:
  explicit Engine(EngineSetup setup = {});
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  platform::Machine& machine() { return machine_; }
  // The engine's own headless host; nullptr when it runs on a host given to it.
  hosts::HeadlessHost* headless() { return own_host_.get(); }
  container::Fatal& fatal() { return fatal_; }
  container::Container& container() { return parts_.container; }
  container::MemberStream& stream() { return parts_.stream; }
  screen::Palette& palette() { return parts_.palette; }
  screen::Screen& screen() { return parts_.screen; }
  article::Fonts& fonts() { return parts_.fonts; }
  article::PageLayout& layout() { return parts_.layout; }
  // The picture loader of the viewer, for a tool that only loads or decodes pictures.
  picture::PictureLoader& pictures() { return parts_.pictures.loader(); }
  // The reader's full-screen picture viewer, with the hooks of the setup.
  picture::Pictures& viewer() { return parts_.pictures; }
  // The pointer, keys and buttons over the screen and the layout's LinkTable, as the reader
  // wires them; the pointer is not set up until set_up_pointer.
  input::Input& input() { return parts_.input; }
  // The configuration file and the first-run dialog in the machine's current directory.
  config::Config& config() { return parts_.config; }
  // The host side of the music over the engine's container, as the reader's start-up has it:
  // nothing loaded until init_music.
  music::Music& music() { return parts_.music; }

  // The screen resources' blocks: what load_resources loaded, or what a test put there.
  screen::ResourceBlocks& blocks() { return parts_.blocks; }
  // "VX.PIC" and "VX.CHR", then "MENU.PIC", whole, as the reader loads them at start-up; a
  // block already loaded is kept. Throws EngineError when one of the first two cannot be
  // loaded; a panel that cannot be loaded leaves its block 0 (no page needs it).
  const screen::ResourceBlocks& load_resources();

 private:
  std::unique_ptr<hosts::HeadlessHost> own_host_;
  ThrowingFatal fatal_;
  platform::Machine machine_;
  shell::EngineParts parts_;
};

}  // namespace rig
