#include "tools/import/conversion.h"

#include <algorithm>
#include <cstdint>

#include "music/driver/module.h"
#include "tools/import/driver_clock.h"
#include "tools/import/sample_convert.h"
#include "tools/rig/module_player.h"

namespace import {
namespace {

namespace drv = music::driver;

constexpr int kFitAttempts = 8;
constexpr uint16_t kConverterPort = 0x378;  // a device for the measuring run; any plays alike

std::vector<DriverSample> make_copies(const TrackerSong& song, const PitchPlan& plan) {
  std::vector<DriverSample> copies;
  for (const SampleCopy& copy : plan.copies) {
    copies.push_back(convert_sample(song.samples[static_cast<size_t>(copy.sample)], copy));
  }
  return copies;
}

}  // namespace

Conversion convert_module(TrackerModule& module, const std::vector<int>& chosen, uint16_t rate_hz,
                          double longest_pass_seconds, int subsong) {
  Conversion c;
  c.song = module.play(longest_pass_seconds, subsong);
  if (chosen.empty()) {
    c.folded = fold_voices(c.song);
  } else {
    pick_channels(c.song, chosen);
  }
  if (c.song.rows.empty()) {
    c.outcome = Conversion::Outcome::kNoRows;
    return c;
  }
  NotesBySample notes;
  for (const PlayedRow& row : c.song.rows) {
    for (const RowChannel& voice : row.channels) {
      if (voice.trigger) {
        notes[voice.sample].push_back(voice.pitch_start);
      }
    }
  }
  c.samples_with_notes = notes.size();
  if (notes.size() > static_cast<size_t>(drv::kInstrumentCount)) {
    c.outcome = Conversion::Outcome::kTooManySamples;
    return c;
  }

  const DriverClock clock(rate_hz);
  // The patterns' bytes first (a plan of any size gives them), then the plan for the bytes
  // left; patterns that come out different are counted again.
  const auto plan_within = [&](size_t bytes) {
    return plan_pitches(notes, c.song.samples, c.song.base_hz, clock, drv::kInstrumentCount, bytes);
  };
  const size_t patterns = build_driver_song(c.song, plan_within(SIZE_MAX), {}, clock).module.size();
  size_t room = drv::kMaxModuleBytes - std::min<size_t>(drv::kMaxModuleBytes, patterns);
  for (int attempt = 0; attempt < kFitAttempts; ++attempt) {
    c.plan = plan_within(room);
    if (!c.plan.fits) {
      break;
    }
    c.module = build_driver_song(c.song, c.plan, make_copies(c.song, c.plan), clock);
    if (c.module.module.size() <= drv::kMaxModuleBytes) {
      break;
    }
    room -= std::min(room, c.module.module.size() - drv::kMaxModuleBytes);
  }
  if (!c.plan.fits || c.module.module.size() > drv::kMaxModuleBytes) {
    c.outcome = Conversion::Outcome::kDoesNotFit;
    return c;
  }

  // What the driver makes of it: one pass, counted in output samples.
  rig::ModulePlayer run(c.module.module, rate_hz, kConverterPort, 1);
  c.interrupt_hz = run.interrupt_hz();
  const uint64_t limit = static_cast<uint64_t>((c.song.seconds * 2 + 60) * c.interrupt_hz);
  c.pass_seconds = static_cast<double>(run.samples_until_stop(limit)) / c.interrupt_hz;
  c.original_seconds = c.module.too_long ? c.module.seconds_kept : c.song.seconds;
  return c;
}

}  // namespace import
