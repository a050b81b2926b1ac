// Playback through the emulated machine: the port sequences of starting and stopping, the
// timer interrupt on the audio thread, the output devices and the chained BIOS tick.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "music/module_builder.h"
#include "tools/rig/driver_machine.h"

namespace {

using vxtest::Cell;
using vxtest::note;
using Write = std::pair<uint16_t, uint8_t>;

// Records every port write on its way to the units that own the port.
class PortRecorder {
 public:
  explicit PortRecorder(platform::Machine& machine) : machine_(machine) {
    machine.ports().set_write_tap(
        [this](uint16_t port, uint8_t value) { writes.emplace_back(port, value); });
  }
  ~PortRecorder() { machine_.ports().set_write_tap(nullptr); }
  PortRecorder(const PortRecorder&) = delete;
  PortRecorder& operator=(const PortRecorder&) = delete;
  // The writes to `port` only.
  std::vector<uint8_t> to(uint16_t port) const {
    std::vector<uint8_t> out;
    for (const Write& w : writes) {
      if (w.first == port) {
        out.push_back(w.second);
      }
    }
    return out;
  }

  std::vector<Write> writes;

 private:
  platform::Machine& machine_;
};

vxtest::ModuleBuilder tune() {
  vxtest::ModuleBuilder m(1);
  std::vector<uint8_t> saw;
  for (int i = 0; i < 32; ++i) {
    saw.push_back(static_cast<uint8_t>(i * 8 - 128));
  }
  m.instrument(vxtest::SampleDesc{saw, 0, 32, 64});
  m.order({0});
  for (int r = 0; r < 64; r += 4) {
    m.set(0, r, r / 4 % 4, Cell{note(2, r % 12), 1, 48});
  }
  return m;
}

TEST(MusicPlayback, StartAndStopPortSequences) {
  rig::DriverMachine rig;
  rig.load(tune().build(), 22000);
  PortRecorder rec(rig.machine());
  rig.machine().out(0x61, 0x30);
  rec.writes.clear();
  const platform::InterruptVector bios = rig.machine().int08_vector();

  rig.driver().start_playback();
  EXPECT_EQ(rec.writes,
            (std::vector<Write>{{0x43, 0x36}, {0x40, 54}, {0x40, 0}, {0x43, 0x90}, {0x61, 0x33}}));
  EXPECT_NE(rig.machine().int08_vector(), bios);
  EXPECT_TRUE(rig.host().audio_running());
  EXPECT_EQ(rig.host().audio_rate(), 22096u);
  rec.writes.clear();
  rig.driver().start_playback();  // a second start changes nothing
  EXPECT_TRUE(rec.writes.empty());

  rig.driver().stop_playback();
  EXPECT_EQ(rec.writes, (std::vector<Write>{{0x43, 0x36},
                                            {0x40, 0x00},
                                            {0x40, 0x00},
                                            {0x43, 0xB6},
                                            {0x42, 0x33},
                                            {0x42, 0x05},
                                            {0x61, 0x30}}));
  EXPECT_EQ(rig.machine().int08_vector(), bios);
  EXPECT_EQ(rig.machine().pit().divisor(0), 65536u);
  EXPECT_EQ(rig.machine().pit().divisor(2), 0x0533u);
  EXPECT_EQ(rig.machine().pit().mode(2), 3);
  EXPECT_FALSE(rig.host().audio_running());
  rec.writes.clear();
  rig.driver().stop_playback();
  EXPECT_TRUE(rec.writes.empty());
}

TEST(MusicPlayback, AudioThreadRunsTheInterrupt) {
  // The samples the host pulls are the bytes the offline path renders; a stop and a start
  // are a pause.
  rig::DriverMachine live;
  rig::DriverMachine offline;
  live.load(tune().build(), 8000);
  offline.load(tune().build(), 8000);
  live.driver().start_playback();
  EXPECT_EQ(live.host().audio_rate(), 8008u);
  std::vector<uint8_t> heard = live.host().pull_audio(3000);
  live.driver().stop_playback();
  live.driver().start_playback();
  const std::vector<uint8_t> more = live.host().pull_audio(5000);
  heard.insert(heard.end(), more.begin(), more.end());
  std::vector<uint8_t> expected(heard.size());
  offline.driver().render(expected.data(), expected.size());
  EXPECT_EQ(heard, expected);
}

TEST(MusicPlayback, OldTimerHandlerChainsEveryDividerInterrupts) {
  rig::DriverMachine rig;
  rig.load(tune().build(), 8000);
  PortRecorder rec(rig.machine());
  auto ticks = [&] { return rig.machine().memory().read16(0x40, 0x6C); };
  const uint16_t before = ticks();
  rig.driver().start_playback();
  rec.writes.clear();
  rig.host().pull_audio(1);  // the chain countdown starts at 1
  EXPECT_EQ(ticks(), before + 1);
  EXPECT_TRUE(rec.to(0x20).empty());
  rig.host().pull_audio(443);
  EXPECT_EQ(ticks(), before + 1);
  EXPECT_EQ(rec.to(0x20).size(), 443u);
  rig.host().pull_audio(1);
  EXPECT_EQ(ticks(), before + 2);
}

TEST(MusicPlayback, Devices) {
  struct Case {
    const char* name;
    uint16_t port;
    bool soundblaster;
    uint16_t data_port;
    bool speaker;
  };
  const Case cases[] = {
      {"LPT1", 0x378, true, 0x378, false},     {"LPT2", 0x3BC, true, 0x3BC, false},
      {"SoundBlaster", 0, true, 0x22C, false}, {"no SoundBlaster: LPT1", 0, false, 0x378, false},
      {"speaker", 0x42, true, 0x42, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rig::DriverMachine rig;
    rig.machine().sound_card().set_soundblaster_present(c.soundblaster);
    PortRecorder rec(rig.machine());
    rig.load(tune().build(), 12000, c.port);
    if (c.port == 0 && c.soundblaster) {
      EXPECT_EQ(rec.to(0x226), (std::vector<uint8_t>{1, 0}));
      EXPECT_EQ(rec.to(0x22C), (std::vector<uint8_t>{0xD1}));
    }
    rig::DriverMachine offline;
    offline.load(tune().build(), 12000, c.port == 0 && !c.soundblaster ? 0x378 : c.port);
    rig.driver().start_playback();
    rec.writes.clear();
    const std::vector<uint8_t> heard = rig.host().pull_audio(4000);
    std::vector<uint8_t> bytes(4000);
    offline.driver().render(bytes.data(), bytes.size());
    std::vector<uint8_t> written = rec.to(c.data_port);
    if (c.port == 0 && c.soundblaster) {
      // Each sample: command 10h, then the byte.
      ASSERT_EQ(written.size(), 8000u);
      std::vector<uint8_t> data;
      for (size_t i = 0; i < written.size(); i += 2) {
        ASSERT_EQ(written[i], 0x10);
        data.push_back(written[i + 1]);
      }
      written = data;
    }
    EXPECT_EQ(written, bytes);
    if (c.speaker) {
      // Pulse widths 0..120 become levels 0..255.
      for (size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], bytes[i] * 255 / 120) << i;
      }
    } else {
      EXPECT_EQ(heard, bytes);
    }
  }
}

TEST(MusicPlayback, NoAudioDeviceIsSilent) {
  rig::DriverMachine rig;
  rig.host().set_audio_available(false);
  rig.load(tune().build(), 8000);
  rig.driver().start_playback();
  EXPECT_TRUE(rig.driver().playing());
  EXPECT_FALSE(rig.host().audio_running());
  EXPECT_EQ(rig.host().pull_audio(10), std::vector<uint8_t>(10, 0x80));
  rig.driver().stop_playback();
}

TEST(MusicPlayback, SongThatStopsItselfFromTheInterrupt) {
  rig::DriverMachine rig;
  rig.load(tune().build(), 1000, 0x378, 1);
  rig.driver().start_playback();
  rig.host().pull_audio(64 * 5 * 20 + 10);
  EXPECT_FALSE(rig.driver().playing());
  EXPECT_EQ(rig.machine().int08_vector(), rig.machine().bios_int08_vector());
  // The stream was left to the main flow; the next change of the timer takes it over.
  rig.driver().start_playback();
  EXPECT_TRUE(rig.host().audio_running());
  rig.driver().stop_playback();
  EXPECT_FALSE(rig.host().audio_running());
}

}  // namespace
