// plan_pitches when the copies its notes need overflow the room for samples: length and
// rate are traded before pitch.

#include "tools/import/pitch_plan.h"

#include <gtest/gtest.h>

#include <cmath>

#include "music/driver/module.h"
#include "tools/import/driver_clock.h"

namespace {

using import::TrackerSample;

// A looped sample of `frames` frames, its loop the second half.
TrackerSample looped(int frames) {
  TrackerSample s;
  for (int i = 0; i < frames; ++i) {
    s.frames.push_back(static_cast<float>(0.5 * std::sin(i * 2 * M_PI / 50)));
  }
  s.loop_start = frames / 2;
  s.loop_end = frames;
  return s;
}

TEST(plan_pitches, TradesLengthAndRateBeforePitchWhenShortOfRoom) {
  const import::DriverClock clock(22000);
  std::vector<TrackerSample> samples;
  import::NotesBySample notes;
  // Six long samples, each played at quarter tones over an octave: tuning each note within
  // a few cents takes several copies of each.
  for (int i = 0; i < 6; ++i) {
    samples.push_back(looped(30000));
    for (int q = 0; q < 24; ++q) {
      notes[i].push_back(import::kBasePitch - 6 + q * 0.5 + 0.13 * i);
    }
  }
  // A module's bytes, as if its patterns took none: at their full length, the copies the
  // notes need take some 720,000.
  const size_t room = music::driver::kMaxModuleBytes;
  const import::PitchPlan plan = import::plan_pitches(notes, samples, 8363, clock, 31, room);
  ASSERT_TRUE(plan.fits);
  EXPECT_LE(plan.copies.size(), 31u);
  EXPECT_LE(plan.bytes(samples), room);
  EXPECT_LE(plan.worst_error_cents, 10.0);
  ASSERT_FALSE(plan.rate_kept.empty());
  for (const auto& [sample, kept] : plan.rate_kept) {
    EXPECT_LT(kept, 1.0) << "sample " << sample;
    EXPECT_GE(kept, 1.0 / 8) << "sample " << sample;
  }
  // Every note has its copy and byte.
  for (const auto& [sample, pitches] : notes) {
    for (const double p : pitches) {
      EXPECT_GE(plan.choose(sample, p).copy, 0) << "sample " << sample << " pitch " << p;
    }
  }

  // With room enough, nothing is traded and the notes are finely tuned.
  const import::PitchPlan roomy = import::plan_pitches(notes, samples, 8363, clock, 31, 10000000);
  ASSERT_TRUE(roomy.fits);
  EXPECT_TRUE(roomy.rate_kept.empty());
  EXPECT_LE(roomy.worst_error_cents, 10.0);
}

// The notes named in the import's warning: those past the limit, the worst first, whatever
// their sample and pitch, so that an octave wrong is not lost behind a few cents.
TEST(PitchPlan, NamesTheNotesOffTheirPitchWorstFirst) {
  import::PitchPlan plan;
  const struct {
    int sample;
    long key;
    double cents;
  } notes[] = {{0, 1000, 12.5}, {0, 2000, -3.0}, {1, 500, 14.0}, {2, 100, -1211.1}};
  for (const auto& n : notes) {
    plan.choices[{n.sample, n.key}] = {.copy = 0, .note = 0, .error_cents = n.cents};
  }
  const std::vector<std::pair<int, long>> expected = {{2, 100}, {1, 500}, {0, 1000}};
  EXPECT_EQ(plan.notes_off(10), expected);
}

}  // namespace
