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
      parts_(machine_, fatal_,
             {.transitions = {std::move(setup.music_playing), std::move(setup.speed_value)},
              .viewer = std::move(setup.viewer),
              .picture_observer = setup.picture_observer}) {
  // As the reader's start-up does first: the program keeps 64 KB, the rest is for members.
  machine_.dos().memory().resize(machine_.dos().get_psp(), shell::kProgramParagraphs);
}

const screen::ResourceBlocks& Engine::load_resources() {
  try {
    parts_.load_screen_resources();
  } catch (const EngineError&) {
    // The panel stands below the pages; without it the screen's lower part stays dark.
    if (parts_.blocks.inline_pictures == 0 || parts_.blocks.font == 0) {
      throw;
    }
  }
  return parts_.blocks;
}

}  // namespace rig
