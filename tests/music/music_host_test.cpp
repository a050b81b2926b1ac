// The host side: loading the driver member and the module at start-up, the calls made for
// each device, starting and stopping, and the shutdown at every ending.

#include <gtest/gtest.h>

#include <optional>

#include "container/container.h"
#include "music/module_builder.h"
#include "music/music.h"
#include "support/test_engine.h"
#include "tools/rig/engine_error.h"

namespace {

using vxtest::Cell;
using vxtest::note;

std::vector<uint8_t> module_bytes() {
  vxtest::ModuleBuilder m(1);
  m.instrument(vxtest::flat_sample(32, 0x30, 50));
  m.order({0}).set(0, 0, 0, Cell{note(2, 0), 1, 65});
  return m.build();
}

// The driver member, the module (unless left out) and a member behind it.
std::vector<container::MemberData> members(bool with_module) {
  std::vector<container::MemberData> m = {{"MODUL.DRV", vxtest::bytes_of("VX-DRV")}};
  if (with_module) {
    m.push_back({"SAXOPHO.STM", module_bytes()});
  }
  m.push_back({"AFTER.BIN", std::vector<uint8_t>(100, 0xEE)});
  return m;
}

// The engine (rig::Engine) over those members, nothing of the music loaded yet.
struct HostRig {
  explicit HostRig(platform::DosMemoryLayout memory = {}, bool with_module = true)
      : t({.memory = memory}) {
    t.write_container(members(with_module));
  }

  vxtest::TestEngine t;
  platform::Machine& machine = t.machine;
  hosts::HeadlessHost& host = t.host;
  music::Music& music = t.engine.music();
};

TEST(MusicHost, DeviceZeroLoadsNothing) {
  HostRig rig;
  const size_t blocks = rig.machine.dos().memory().block_count_owned();
  rig.music.init_music(0, 220);
  rig.music.start_music();
  EXPECT_FALSE(rig.music.playing());
  rig.music.shut_down_music();
  EXPECT_EQ(rig.music.driver_block(), 0);
  EXPECT_EQ(rig.music.module_block(), 0);
  EXPECT_EQ(rig.machine.dos().memory().block_count_owned(), blocks);
  EXPECT_EQ(rig.machine.dos().files().open_handle_count(), 0u);
  EXPECT_EQ(rig.music.driver().output().port(), 0x22C);  // InitDevice never ran
  EXPECT_FALSE(rig.host.audio_running());
}

TEST(MusicHost, InitLoadsDriverAndModule) {
  HostRig rig;
  rig.music.init_music(1, 220);
  ASSERT_NE(rig.music.driver_block(), 0);
  ASSERT_NE(rig.music.module_block(), 0);
  auto& memory = rig.machine.dos().memory();
  EXPECT_EQ(memory.block_size(rig.music.module_block()), 0x4000);
  const std::vector<uint8_t> module = module_bytes();
  for (size_t i = 0; i < module.size(); ++i) {
    ASSERT_EQ(rig.machine.memory().data()[rig.music.module_block() * 16u + i], module[i]) << i;
  }
  // The reads carry on into the member behind it.
  EXPECT_EQ(rig.machine.memory().data()[rig.music.module_block() * 16u + module.size()], 0xEE);
  EXPECT_EQ(rig.machine.dos().files().open_handle_count(), 0u);
  EXPECT_EQ(rig.music.driver().output().port(), 0x378);
  EXPECT_EQ(rig.music.driver().sequencer().rate_hz(), 22000);
  EXPECT_EQ(rig.music.driver().sequencer().instruments()[1].volume, 50);
  EXPECT_FALSE(rig.music.driver().playing());
}

TEST(MusicHost, DevicePorts) {
  struct Case {
    uint8_t device;
    uint8_t speed;
    uint16_t port;
    music::driver::OutputDevice::Form form;
  };
  using Form = music::driver::OutputDevice::Form;
  const Case cases[] = {
      {1, 50, 0x378, Form::kPlain},         {2, 90, 0x3BC, Form::kPlain},
      {3, 180, 0x22C, Form::kSoundBlaster}, {4, 220, 0x42, Form::kPlain},
      {9, 220, 0x378, Form::kPlain},  // past the table: LPT1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.device));
    HostRig rig;
    rig.music.init_music(c.device, c.speed);
    EXPECT_EQ(rig.music.driver().output().port(), c.port);
    EXPECT_EQ(rig.music.driver().output().form(), c.form);
    EXPECT_EQ(rig.music.driver().sequencer().rate_hz(), c.speed * 100);
  }
}

TEST(MusicHost, StartStopIsAPause) {
  HostRig rig;
  rig.music.init_music(1, 80);
  rig.music.start_music();
  EXPECT_TRUE(rig.music.playing());
  EXPECT_TRUE(rig.music.driver().playing());
  EXPECT_EQ(rig.host.audio_rate(), 8008u);
  rig.host.pull_audio(5000);
  const auto position = rig.music.driver().sequencer().state();
  rig.music.stop_music();
  EXPECT_FALSE(rig.music.playing());
  EXPECT_FALSE(rig.host.audio_running());
  EXPECT_EQ(rig.music.driver().sequencer().state().samples_to_tick, position.samples_to_tick);
  rig.music.start_music();
  EXPECT_EQ(rig.music.driver().sequencer().state().row, position.row);
}

// Stands in front of the sound card and notes, at the stop's last port write, whether the
// module block was still allocated.
class StopWatcher {
 public:
  StopWatcher(platform::Machine& machine, const music::Music& music)
      : machine_(machine), music_(music) {
    machine.ports().set_write_tap([this](uint16_t port, uint8_t value) {
      if (port == 0x61 && (value & 3) == 0) {
        ++stops;
        module_allocated_at_stop =
            machine_.dos().memory().block_size(music_.module_block()).has_value();
      }
    });
  }
  ~StopWatcher() { machine_.ports().set_write_tap(nullptr); }
  StopWatcher(const StopWatcher&) = delete;
  StopWatcher& operator=(const StopWatcher&) = delete;

  int stops = 0;
  bool module_allocated_at_stop = false;

 private:
  platform::Machine& machine_;
  const music::Music& music_;
};

TEST(MusicHost, ShutdownStopsBeforeFreeing) {
  for (bool playing : {true, false}) {
    SCOPED_TRACE(playing);
    HostRig rig;
    rig.music.init_music(1, 220);
    if (playing) {
      rig.music.start_music();
    }
    StopWatcher watcher(rig.machine, rig.music);
    const uint16_t driver_block = rig.music.driver_block();
    const uint16_t module_block = rig.music.module_block();
    rig.music.shut_down_music();
    EXPECT_EQ(watcher.stops, playing ? 1 : 0);
    EXPECT_EQ(watcher.module_allocated_at_stop, playing);
    EXPECT_EQ(rig.music.playing(), playing);  // the flag itself does not change
    EXPECT_FALSE(rig.music.driver().playing());
    EXPECT_FALSE(rig.machine.dos().memory().block_size(driver_block).has_value());
    EXPECT_FALSE(rig.machine.dos().memory().block_size(module_block).has_value());
    EXPECT_FALSE(rig.host.audio_running());
  }
}

TEST(MusicHost, FatalEndings) {
  {
    SCOPED_TRACE("no room for the module block");
    platform::DosMemoryLayout small;
    small.arena_end = 0x3000;
    HostRig rig(small);
    try {
      rig.music.init_music(1, 220);
      FAIL() << "init_music returned";
    } catch (const rig::EngineError& e) {
      EXPECT_EQ(e.message(), container::kMsgNoMemory);
    }
    EXPECT_NE(rig.music.driver_block(), 0);
    EXPECT_EQ(rig.music.module_block(), 0);
  }
  {
    SCOPED_TRACE("no module member");
    HostRig rig({}, false);
    try {
      rig.music.init_music(2, 220);
      FAIL() << "init_music returned";
    } catch (const rig::EngineError& e) {
      EXPECT_EQ(e.message(), container::kMsgFileError);
    }
    EXPECT_NE(rig.music.module_block(), 0);
  }
}

}  // namespace
