#include "tools/rig/engine.h"

#include "shell/reader.h"

namespace rig {
namespace {

platform::MachineConfig machine_config(const EngineSetup& setup) {
  platform::MachineConfig config;
  config.current_directory = setup.folder;
  config.mouse_installed = setup.mouse_installed;
  config.memory = setup.memory;
  return config;
}

}  // namespace

Engine::Engine(EngineSetup setup)
    : own_host_(setup.host == nullptr ? std::make_unique<hosts::HeadlessHost>() : nullptr),
      machine_(setup.host != nullptr ? *setup.host : *own_host_, machine_config(setup)),
      container_(machine_, fatal_),
      stream_(machine_, container_, fatal_),
      palette_(machine_),
      screen_(machine_, palette_, blocks_,
              {std::move(setup.music_playing), std::move(setup.speed_value)}),
      fonts_(machine_, screen_, blocks_),
      layout_(machine_, fonts_, screen_),
      pictures_(machine_, stream_, palette_, fatal_, setup.picture_observer),
      input_(machine_, screen_, layout_.links(), fatal_),
      config_(machine_, container_),
      music_(machine_, container_, fatal_) {
  // As the reader's start-up does first: the program keeps 64 KB, the rest is for members.
  machine_.dos().memory().resize(machine_.dos().get_psp(), shell::kProgramParagraphs);
}

const screen::ResourceBlocks& Engine::load_resources() {
  if (blocks_.inline_pictures == 0) {
    blocks_.inline_pictures = container_.load_member(screen::kInlinePicturesMember);
  }
  if (blocks_.font == 0) {
    blocks_.font = container_.load_member(article::kFontMember);
  }
  if (blocks_.panel == 0) {
    try {
      blocks_.panel = container_.load_member(screen::kPanelMember);
    } catch (const EngineError&) {
      // The panel stands below the pages; without it the screen's lower part stays dark.
    }
  }
  return blocks_;
}

}  // namespace rig
