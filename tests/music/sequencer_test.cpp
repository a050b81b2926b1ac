// Rows, ticks and effects, driven by the offline per-sample path.

#include <gtest/gtest.h>

#include "music/driver_probe.h"
#include "music/module_builder.h"
#include "tools/rig/driver_machine.h"

namespace {

using music::driver::kPeriodTable;
using music::driver::period_to_step;
using vxtest::Cell;
using vxtest::ModuleBuilder;
using vxtest::note;
using vxtest::run_ticks;
using vxtest::staged;
using vxtest::state;
using vxtest::voice;

constexpr uint8_t kA = 1, kB = 2, kC = 3, kD = 4, kE = 5, kF = 6, kJ = 10;

ModuleBuilder one_instrument(int patterns, uint8_t volume = 48) {
  ModuleBuilder m(patterns);
  m.instrument(vxtest::flat_sample(64, 0x40, volume));
  return m;
}

TEST(MusicSequencer, FirstSampleReadsRowZero) {
  ModuleBuilder m = one_instrument(1);
  m.order({0}).set(0, 0, 0, Cell{note(2, 0), 1, 65});
  rig::DriverMachine rig;
  rig.load(m.build(), 8000);
  EXPECT_EQ(state(rig.driver()).samples_to_tick, 1);
  rig.driver().render_sample();
  EXPECT_EQ(state(rig.driver()).row, 16);
  EXPECT_EQ(state(rig.driver()).ticks_left, 5);
  EXPECT_EQ(voice(rig.driver(), 0).volume, 48);
  EXPECT_EQ(voice(rig.driver(), 0).end, 64);
  EXPECT_EQ(state(rig.driver()).samples_to_tick, 200);
}

TEST(MusicSequencer, FirstChannelWithTempoWins) {
  ModuleBuilder m = one_instrument(1);
  m.order({0});
  m.set(0, 0, 1, Cell{.effect = kA, .parameter = 0x30});
  m.set(0, 0, 3, Cell{.effect = kA, .parameter = 0x10});
  rig::DriverMachine rig;
  rig.load(m.build(), 8000);
  run_ticks(rig.driver(), 1);
  EXPECT_EQ(state(rig.driver()).samples_per_tick, 48 * 10 / 5);
  // The row's first tick already runs at the new length.
  EXPECT_EQ(state(rig.driver()).samples_to_tick, 96);
}

struct JumpCase {
  const char* name;
  std::vector<Cell> row;  // channels 0.. of row 5 in the pattern at position 0
  uint16_t order_after;
  uint16_t row_after;
  uint16_t play_count_after;
};

TEST(MusicSequencer, JumpsAndBreaks) {
  const JumpCase cases[] = {
      {"B then C: B's position", {Cell{.effect = kB, .parameter = 2}, Cell{.effect = kC}}, 2, 0, 3},
      {"C then B: B's position", {Cell{.effect = kC}, Cell{.effect = kB, .parameter = 2}}, 2, 0, 3},
      {"later B wins",
       {Cell{.effect = kB, .parameter = 1}, Cell{.effect = kB, .parameter = 2}},
       2,
       0,
       3},
      {"C: next position", {Cell{.effect = kC, .parameter = 0x37}}, 1, 0, 3},
      {"B 0: position 0", {Cell{.effect = kB, .parameter = 0}}, 0, 0, 3},
      {"B to a 99: the song ends", {Cell{.effect = kB, .parameter = 3}}, 0, 0, 2},
      {"B past the list: restart", {Cell{.effect = kB, .parameter = 200}}, 0, 0, 2},
  };
  for (const JumpCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleBuilder m = one_instrument(1);
    m.order({0, 0, 0});  // 99 at position 3
    for (size_t ch = 0; ch < c.row.size(); ++ch) {
      m.set(0, 5, static_cast<int>(ch), c.row[ch]);
    }
    rig::DriverMachine rig;
    rig.load(m.build(), 8000, 0x378, 3);
    run_ticks(rig.driver(), 5 * 5 + 1);  // rows 0-4, then row 5's row tick
    EXPECT_EQ(state(rig.driver()).order_index, c.order_after);
    EXPECT_EQ(state(rig.driver()).row, c.row_after);
    EXPECT_EQ(state(rig.driver()).play_count, c.play_count_after);
  }
}

TEST(MusicSequencer, SongEndRestartsAndPlayCountStops) {
  ModuleBuilder m = one_instrument(1);
  m.order({0});
  rig::DriverMachine rig;
  rig.load(m.build(), 8000, 0x378, 1);
  rig.driver().start_playback();
  run_ticks(rig.driver(), 64 * 5 - 4);  // the last row tick
  EXPECT_FALSE(rig.driver().playing());
  EXPECT_EQ(state(rig.driver()).order_index, 0);
  EXPECT_EQ(state(rig.driver()).row, 0);
  EXPECT_EQ(state(rig.driver()).play_count, 0);
  // A later start plays the song from position 0 and then for ever.
  rig.driver().start_playback();
  run_ticks(rig.driver(), 3 * 64 * 5);
  EXPECT_TRUE(rig.driver().playing());
}

TEST(MusicSequencer, VolumeSlides) {
  struct Case {
    uint8_t parameter;
    std::vector<uint8_t> volumes;  // after the row tick and each effect tick
  };
  const Case cases[] = {
      {0x20, {10, 12, 14, 16, 18}},
      {0x0F, {10, 0, 0, 0, 0}},
      {0x23, {10, 7, 4, 1, 0}},  // both nibbles: down only
      {0xF0, {10, 25, 40, 55, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    ModuleBuilder m = one_instrument(1);
    m.order({0}).set(0, 0, 2, Cell{note(2, 0), 1, 10, kD, c.parameter});
    rig::DriverMachine rig;
    rig.load(m.build(), 8000);
    for (uint8_t expected : c.volumes) {
      run_ticks(rig.driver(), 1);
      EXPECT_EQ(staged(rig.driver(), 2).volume, expected);
      EXPECT_EQ(voice(rig.driver(), 2).volume, expected);
    }
  }
}

TEST(MusicSequencer, VolumeColumn) {
  // Row 0: instrument 2 (default 40) at volume 20. Row 1: a note with volume 65 and
  // instrument 2: the default. Row 2: note, byte 1 = 01h: keeps. Row 3: note, no instrument,
  // volume 66: instrument 1's default (48). Row 4: no note with volume 65: keeps.
  ModuleBuilder m = one_instrument(1);
  m.instrument(vxtest::flat_sample(32, 0x10, 40));
  m.order({0});
  m.set(0, 0, 0, Cell{note(2, 0), 2, 20});
  m.set(0, 1, 0, Cell{note(2, 0), 2, 65});
  m.set(0, 2, 0, Cell{note(2, 0), 0, 65});
  m.raw(0, 3, 0, note(2, 0), 0x02, 0x80, 0);
  m.set(0, 4, 0, Cell{.instrument = 1, .volume = 65});
  rig::DriverMachine rig;
  rig.load(m.build(), 8000);
  rig.driver().set_master_volume(32);
  const uint8_t expected[] = {10, 20, 20, 24, 24};
  for (uint8_t v : expected) {
    run_ticks(rig.driver(), 1);
    EXPECT_EQ(voice(rig.driver(), 0).volume, v);
    run_ticks(rig.driver(), 4);
  }
}

TEST(MusicSequencer, NoteRestartsCurrentSampleWithoutInstrument) {
  ModuleBuilder m = one_instrument(1);
  m.order({0});
  m.set(0, 0, 0, Cell{note(2, 0), 1, 64});
  m.set(0, 1, 0, Cell{note(3, 0), 0, 65});
  rig::DriverMachine rig;
  rig.load(m.build(), 8000);
  run_ticks(rig.driver(), 5);
  EXPECT_NE(voice(rig.driver(), 0).position, 0);
  const uint16_t sample = voice(rig.driver(), 0).sample;
  run_ticks(rig.driver(), 1);
  EXPECT_EQ(voice(rig.driver(), 0).sample, sample);
  EXPECT_EQ(voice(rig.driver(), 0).position, 0);  // restarted by the row tick
}

TEST(MusicSequencer, ChannelWithoutInstrumentStaysSilent) {
  ModuleBuilder m(1);
  m.order({0}).set(0, 0, 0, Cell{note(2, 0), 0, 64});
  rig::DriverMachine rig;
  rig.load(m.build(), 8000);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(rig.driver().render_sample(), 0x80);
  }
}

struct StepCase {
  const char* name;
  Cell cell;
  std::vector<uint16_t> periods;  // whose steps the voice has after row tick, ticks 1-4
};

TEST(MusicSequencer, PitchEffects) {
  const StepCase cases[] = {
      {"J past B", Cell{note(2, 11), 1, 64, kJ, 0x01}, {2277, 2277, 2277, 2135, 2135}},
      {"J past slot 11", Cell{note(2, 11), 1, 64, kJ, 0x0F}, {2277, 2277, 2277, 0, 0}},
      {"J high nibble", Cell{note(2, 0), 1, 64, kJ, 0x47}, {4270, 3416, 3416, 2847, 2847}},
      {"F", Cell{note(2, 0), 1, 64, kF, 3}, {4270, 4240, 4210, 4180, 4150}},
      {"E", Cell{note(2, 0), 1, 64, kE, 3}, {4270, 4300, 4330, 4360, 4390}},
      {"F below 551", Cell{note(4, 11), 1, 64, kF, 2}, {569, 0, 0, 0, 0}},
      {"note 80h and up", Cell{0x85, 1, 64}, {0, 0, 0, 0, 0}},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleBuilder m = one_instrument(1);
    m.order({0}).set(0, 0, 1, c.cell);
    rig::DriverMachine rig;
    rig.load(m.build(), 22000);
    for (uint16_t period : c.periods) {
      run_ticks(rig.driver(), 1);
      const auto step = period_to_step(period, 22000);
      EXPECT_EQ(voice(rig.driver(), 1).step_integer, step.integer);
      EXPECT_EQ(voice(rig.driver(), 1).step_fraction, step.fraction);
    }
  }
}

TEST(MusicSequencer, ArpeggioRowWithoutNoteKeepsLastStep) {
  ModuleBuilder m = one_instrument(1);
  m.order({0});
  m.set(0, 0, 0, Cell{note(2, 0), 1, 64, kJ, 0x37});
  m.set(0, 1, 0, Cell{});
  rig::DriverMachine rig;
  rig.load(m.build(), 22000);
  run_ticks(rig.driver(), 6);
  const auto step = period_to_step(kPeriodTable[note(2, 7)], 22000);
  EXPECT_EQ(voice(rig.driver(), 0).step_integer, step.integer);
  EXPECT_EQ(voice(rig.driver(), 0).step_fraction, step.fraction);
}

TEST(MusicSequencer, ZeroTempoGivesLongTicks) {
  ModuleBuilder m = one_instrument(1);
  m.order({0}).set(0, 0, 0, Cell{.effect = kA, .parameter = 0});
  rig::DriverMachine rig;
  rig.load(m.build(), 8000);
  run_ticks(rig.driver(), 1);
  EXPECT_EQ(state(rig.driver()).samples_to_tick, 0);
  for (int i = 0; i < 65535; ++i) {
    rig.driver().render_sample();
  }
  EXPECT_EQ(state(rig.driver()).ticks_left, 5);
  rig.driver().render_sample();
  EXPECT_EQ(state(rig.driver()).ticks_left, 4);
}

TEST(MusicSequencer, PlaySampleStagesEndAndStep) {
  ModuleBuilder m = one_instrument(1);
  m.order({0}).set(0, 0, 3, Cell{note(2, 0), 1, 64});
  rig::DriverMachine rig;
  rig.load(m.build(), 8000);
  run_ticks(rig.driver(), 1);
  rig.driver().call({.ax = 3,
                     .bx = music::driver::kPlaySample,
                     .cx = 100,
                     .dx = 12000,
                     .di = 0x10,
                     .es = 0x5000});
  EXPECT_EQ(voice(rig.driver(), 3).sample, 0x5000);
  EXPECT_EQ(voice(rig.driver(), 3).position, 0x10);
  EXPECT_EQ(voice(rig.driver(), 3).loop_end, 0xFFFF);
  EXPECT_EQ(voice(rig.driver(), 3).end, 64);  // staged until the next commit
  run_ticks(rig.driver(), 5);                 // the next row tick commits all voices
  EXPECT_EQ(voice(rig.driver(), 3).end, 0x10 + 100);
  EXPECT_EQ(voice(rig.driver(), 3).step_integer, 1);
  EXPECT_EQ(voice(rig.driver(), 3).step_fraction, 32768);
  EXPECT_EQ(voice(rig.driver(), 3).volume, 64);
  // Channel numbers past 3 name no voice.
  rig.driver().play_sample(4, 0x6000, 0, 10, 8000);
  // Function numbers past 6 do nothing.
  rig.driver().call({.bx = 7});
  rig.driver().call({.bx = 0xFFFF});
}

}  // namespace
