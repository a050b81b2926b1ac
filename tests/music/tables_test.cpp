// The driver's constant tables, SetRate's derived values, PeriodToStep and the instrument
// table built from a module.

#include <gtest/gtest.h>

#include "music/driver/mixer.h"
#include "music/driver/sequencer.h"
#include "music/driver_probe.h"
#include "music/module_builder.h"
#include "tools/rig/driver_machine.h"

namespace {

using vxtest::state;
using namespace music::driver;

TEST(MusicTables, VolumeTableRows) {
  EXPECT_EQ(kVolumeTable[64][0x7F], 31);
  EXPECT_EQ(kVolumeTable[64][0x80], -32);
  EXPECT_EQ(kVolumeTable[32][0x7F], 15);
  EXPECT_EQ(kVolumeTable[32][0x80], -16);
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(kVolumeTable[1][b], b >= 0x80 ? -1 : 0);
    EXPECT_EQ(kVolumeTable[0][b], 0);
  }
}

TEST(MusicTables, SpeakerTableShape) {
  EXPECT_EQ(kSpeakerTable[0], 2);
  EXPECT_EQ(kSpeakerTable[98], 15);
  EXPECT_EQ(kSpeakerTable[99], 16);
  EXPECT_EQ(kSpeakerTable[128], 56);
  EXPECT_EQ(kSpeakerTable[159], 107);
  EXPECT_EQ(kSpeakerTable[255], 120);
  for (int i = 1; i < 256; ++i) {
    EXPECT_GE(kSpeakerTable[i], kSpeakerTable[i - 1]) << i;
  }
}

TEST(MusicTables, PeriodTable) {
  EXPECT_EQ(kPeriodTable[0x00], 17080);
  EXPECT_EQ(kPeriodTable[0x20], 4270);
  EXPECT_EQ(kPeriodTable[0x31], 2001);
  EXPECT_EQ(kPeriodTable[0x4B], 569);
  EXPECT_EQ(kPeriodTable[0x0C], 0);  // semitone slots 12-15
  EXPECT_EQ(kPeriodTable[0x1F], 0);
  EXPECT_EQ(kPeriodTable[0x50], 0);  // octaves 5-7
  EXPECT_EQ(period_of(0x80), 0);     // outside the table
}

TEST(MusicTables, PeriodToStep) {
  // Note 20h plays at 8,447 Hz whatever the instrument.
  EXPECT_EQ(period_to_step(4270, 8447), (Step{1, 0}));
  EXPECT_EQ(period_to_step(4270, 22000), (Step{0, static_cast<uint16_t>(8447u * 65536 / 22000)}));
  EXPECT_EQ(period_to_step(4270, 4000), (Step{2, static_cast<uint16_t>(447u * 65536 / 4000)}));
  // The 551 bound: 36,072,500 / 551 = 65,467 still fits 16 bits; below it the voice stands.
  EXPECT_EQ(period_to_step(551, 1000), (Step{65, static_cast<uint16_t>(467u * 65536 / 1000)}));
  EXPECT_EQ(period_to_step(550, 1000), (Step{}));
  EXPECT_EQ(period_to_step(0, 1000), (Step{}));
  // A rate of 0 stands still instead of dividing by zero.
  EXPECT_EQ(period_to_step(4270, 0), (Step{}));
}

struct RateCase {
  uint16_t rate;
  uint16_t divisor;
  uint8_t k;
  uint16_t samples_per_tick;
  uint16_t chain_divider;
  uint32_t interrupt_hz;
};

TEST(MusicDriver, SetRateTable) {
  const RateCase cases[] = {
      {1000, 1193, 1, 20, 55, 1000},
      {5000, 238, 6, 120, 277, 5013},
      {8000, 149, 10, 200, 444, 8008},
      {12000, 99, 15, 300, 666, 12052},
      {18000, 66, 22, 440, 1000, 18079},
      {22000, 54, 27, 540, 1222, 22096},
      {0, 0, 0, 0, 0, 18},  // no rate: the slowest timer, steps of 0
      {18, 0, 0, 0, 1, 18},
  };
  for (const RateCase& c : cases) {
    SCOPED_TRACE(c.rate);
    rig::DriverMachine rig;
    rig.driver().set_rate(c.rate);
    EXPECT_EQ(rig.driver().clock().timer_divisor, c.divisor);
    EXPECT_EQ(state(rig.driver()).k, c.k);
    EXPECT_EQ(state(rig.driver()).default_samples_per_tick, c.samples_per_tick);
    EXPECT_EQ(state(rig.driver()).samples_per_tick, c.samples_per_tick);
    EXPECT_EQ(rig.driver().clock().chain_divider, c.chain_divider);
    EXPECT_EQ(rig.driver().interrupt_rate_hz(), c.interrupt_hz);
  }
}

// A driver that was never told a device or a rate plays on the SoundBlaster at 22Ch, at
// 8000 Hz (timer divisor 149) and full volume.
TEST(MusicDriver, PlaysBeforeItsDeviceAndRateAreSet) {
  rig::DriverMachine rig;
  EXPECT_FALSE(rig.driver().playing());
  rig.driver().start_playback();
  EXPECT_TRUE(rig.driver().playing());
  EXPECT_EQ(rig.machine().pit().divisor(0), 149u);
  EXPECT_EQ(rig.host().audio_rate(), 8008u);
  EXPECT_EQ(rig.driver().output().form(), OutputDevice::Form::kSoundBlaster);
  EXPECT_EQ(rig.driver().output().port(), 0x22C);
  EXPECT_EQ(rig.driver().sequencer().master_volume(), 64);
  rig.driver().stop_playback();
}

TEST(MusicModule, InstrumentTablePlacesSamples) {
  vxtest::ModuleBuilder m(2);
  vxtest::SampleDesc odd;
  odd.bytes.assign(17, 1);   // padded to 32
  odd.volume = 90;           // above 64: taken as 64
  vxtest::SampleDesc empty;  // length 0 takes no space
  empty.volume = 20;
  m.instrument(odd).instrument(empty).instrument(vxtest::flat_sample(16, 2, 30));
  rig::DriverMachine rig;
  rig.load(m.build(), 8000);
  const InstrumentTable& t = rig.driver().sequencer().instruments();
  const uint16_t first = rig.module_segment() + (0x490 + 0x800) / 16;
  EXPECT_EQ(t[1].sample, first);
  EXPECT_EQ(t[1].length, 17);
  EXPECT_EQ(t[1].volume, 64);
  EXPECT_EQ(t[2].sample, first + 2);
  EXPECT_EQ(t[2].length, 0);
  EXPECT_EQ(t[3].sample, first + 2);
  EXPECT_EQ(t[3].loop_end, 16);
  EXPECT_EQ(t[3].volume, 30);
  EXPECT_EQ(t[4].sample, first + 3);
  EXPECT_EQ(t[4].loop_end, 0);  // an empty record: no loop end FFFFh, length 0
}

}  // namespace
