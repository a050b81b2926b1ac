#include <string_view>
#include <vector>

#include "config/config.h"
#include "fuzz/harness.h"
#include "fuzz/harness_machine.h"
#include "music/module_builder.h"
#include "shell/reader.h"
#include "support/synthetic_issue.h"
#include "tools/rig/engine.h"

namespace vxfuzz {
namespace {

// A small valid issue: the screen resources, the intro picture, a contents article of three
// pages, the driver member and a one-pattern module with one instrument.
std::vector<container::MemberData> issue_members() {
  std::vector<container::MemberData> members = vxtest::base_members();
  std::string contents = "Contents\r\n\x02italic\x02 \x01\x01\r\n";
  for (int i = 0; i < 100; ++i) {
    contents += "Line " + std::to_string(i) + "\r\n";
  }
  members.push_back({"TARTALOM.TXT", vxtest::article(contents)});
  members.push_back({"MODUL.DRV", {'D', 'R', 'V', 0}});
  std::vector<uint8_t> wave(64);
  for (size_t i = 0; i < wave.size(); ++i) {
    wave[i] = static_cast<uint8_t>(i < 32 ? 0x40 : 0xC0);
  }
  vxtest::ModuleBuilder module(1);
  module.order({0}).instrument({wave, 0, 64, 64}).set(0, 0, 0, {vxtest::note(3, 0), 1});
  members.push_back({"SAXOPHO.STM", module.build()});
  return members;
}

// The bytes as "Vx.Cfg": the settings read directly, then a start-up (the intro picture
// closed by a button press), music on, the next scheme and page, and the quit button.
void start_with_config(const std::vector<uint8_t>& issue, const std::vector<uint8_t>& cfg) {
  QuietMachine tm;
  tm.dir.write("Vx#4.exe", issue);
  tm.dir.write(config::kConfigFile, cfg);
  {
    rig::Engine engine({.folder = tm.dir.path()});
    const config::Settings settings = engine.config().open_settings();
    if (settings.handle != 0) {
      engine.container().file_close(settings.handle);
    }
  }
  shell::Reader reader(tm.machine);
  try {
    tm.host.set_poll_hook([](platform::InputSink& input) { input.set_buttons(1); });
    reader.start_up();
    tm.host.set_poll_hook(nullptr);
    tm.machine.mouse_driver().host_set_buttons(0);
    reader.handle_event(screen::kZoneMusic);
    tm.host.pull_audio(4096);
    reader.handle_event(screen::kZoneScheme);
    reader.handle_event(screen::kZoneNextPage);
    tm.host.pull_audio(4096);
    tm.machine.present();
    reader.handle_event(screen::kZoneQuit);
  } catch (const platform::ProcessExit&) {
  }
}

// The bytes as the keys typed into the first-run dialog, then the settings it wrote.
void first_run_with_keys(const uint8_t* data, size_t size) {
  vxtest::TempDir dir;
  rig::Engine engine({.folder = dir.path()});
  hosts::HeadlessHost& host = *engine.headless();
  host.set_frame_interval(0);
  host.queue_text_keys(std::string_view(reinterpret_cast<const char*>(data), size));
  host.end_text_input();
  try {
    engine.config().first_run_setup();
    const config::Settings settings = engine.config().open_settings();
    if (settings.handle != 0) {
      engine.container().file_close(settings.handle);
    }
  } catch (const platform::ProcessExit&) {
  }
}

}  // namespace

void config_one_input(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> kIssue = container::build_container(issue_members());
  start_with_config(kIssue, std::vector<uint8_t>(data, data + size));
  first_run_with_keys(data, size);
}

}  // namespace vxfuzz
