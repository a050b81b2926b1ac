#include "tools/import/pitch_plan.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "music/driver/module.h"

namespace import {
namespace {

using music::driver::kMaxSampleBytes;
using music::driver::kSampleAlignment;

constexpr double kCentsPerOctave = 1200;
constexpr double kRounding = 1e-9;  // an interval's edge, computed back, may miss it by this
// How far below the largest ratio a copy may be resampled (three octaves), or for notes
// above the table's highest, at most (eight).
constexpr double kRatioRange = 3;
constexpr double kWidestRatioRange = 8;
// The largest ratio: a semitone above the original's length, room to tune.
constexpr double kTuningRoom = 1.0 / 12;
// The search for a copy's ratio keeps to two semitones below the largest, where it can.
constexpr double kNearBand = 2.0 / 12;
// Each copy's ratio is made to satisfy the tolerances in turn, finest first; a plan keeps
// near the original's length, a compact one only looks for fewest copies.
// The last level puts every note of a sample on one copy, however far some lands.
struct Level {
  double cents;
  bool compact;
  bool one_copy;
};
constexpr Level kLevels[] = {{1.5, false, false}, {1.5, true, false}, {2.5, true, false},
                             {4, true, false},    {5, true, false},   {8, true, false},
                             {12, true, false},   {25, true, false},  {50, true, false},
                             {100, true, false},  {100, true, true}};
constexpr size_t kLevelCount = sizeof kLevels / sizeof kLevels[0];
constexpr double kShrink = 0.5;  // the most the samples are resampled further down at a time
// Short of bytes, a sample's length and rate are traded before its pitch: the costliest is
// resampled down by a tenth at a time while the next
// tolerance would pass the pitch goal, down to the smallest share of its rate.
constexpr double kPitchGoalCents = 10;
constexpr double kTradeStep = 0.9;
constexpr double kSmallestTrade = 1.0 / 8;
constexpr int kMaxShrinks = 20;

// The driver's notes, their pitch as log2 of the bytes a second they play, sorted.
struct Scale {
  std::vector<double> log_rate;
  std::vector<uint8_t> note;
  size_t slow = 0;  // the first `slow` step through a copy at most a byte a sample

  explicit Scale(const DriverClock& clock) {
    std::vector<std::pair<double, uint8_t>> all;
    for (int octave = 0; octave < music::driver::kNoteOctaves; ++octave) {
      for (int semitone = 0; semitone < music::driver::kSemitones; ++semitone) {
        const uint8_t n = music::driver::note_byte(octave, semitone);
        const double rate = clock.note_bytes_per_second(n);
        if (rate > 0) {
          all.emplace_back(std::log2(rate), n);
        }
      }
    }
    std::sort(all.begin(), all.end());
    for (const auto& [r, n] : all) {
      log_rate.push_back(r);
      note.push_back(n);
    }
    slow = static_cast<size_t>(
        std::upper_bound(log_rate.begin(), log_rate.end(), std::log2(clock.interrupt_hz())) -
        log_rate.begin());
  }

  // The entry nearest to `value` (log2 of a rate) among the first `count` (at least one).
  size_t nearest(double value, size_t count) const {
    count = std::clamp<size_t>(count, 1, log_rate.size());
    const auto end = log_rate.begin() + static_cast<std::ptrdiff_t>(count);
    size_t i =
        static_cast<size_t>(std::lower_bound(log_rate.begin(), end, value) - log_rate.begin());
    if (i == count || (i > 0 && value - log_rate[i - 1] < log_rate[i] - value)) {
      --i;
    }
    return i;
  }
};

// The bytes of the original a copy is made from: up to the loop's end.
double source_bytes(const TrackerSample& s) {
  return std::max(1.0, s.loop_start >= 0 ? s.loop_end : static_cast<double>(s.frames.size()));
}

size_t padded(size_t n) {
  return (n + kSampleAlignment - 1) / kSampleAlignment * kSampleAlignment;
}

size_t copy_bytes(const TrackerSample& s, const SampleCopy& c) {
  if (s.loop_start < 0) {
    return padded(static_cast<size_t>(std::lround(s.frames.size() * c.ratio)));
  }
  return padded(static_cast<size_t>(std::lround(s.loop_start * c.ratio)) +
                static_cast<size_t>(c.loop_bytes));
}

struct Fitted {
  double ratio;
  int repeats;
  int loop_bytes;
};

// A ratio inside [lo, hi] (log2) that makes the copy's loop a whole number of bytes: the
// loop is repeated k times and resampled to M bytes, M / (k x loop) being the ratio.
Fitted fit_loop(const TrackerSample& s, double lo, double hi) {
  const double mid = std::exp2((lo + hi) / 2);
  if (s.loop_start < 0) {
    return {mid, 1, 0};
  }
  const int loop = s.loop_end - s.loop_start;
  for (int k = 1; k <= 4096; ++k) {
    const double span = static_cast<double>(k) * loop;
    if ((s.loop_start + span) * std::exp2(lo) > kMaxSampleBytes) {
      break;
    }
    const double first = std::ceil(span * std::exp2(lo));
    const double last = std::floor(span * std::exp2(hi));
    if (first <= last) {
      const double m = std::clamp(std::round(span * mid), first, last);
      if (s.loop_start * (m / span) + m <= kMaxSampleBytes) {
        return {m / span, k, static_cast<int>(m)};
      }
    }
  }
  const double m = std::max(1.0, std::round(loop * mid));
  return {m / loop, 1, static_cast<int>(m)};
}

// One sample's copies for its notes at one tolerance; its choices name its copies from 0.
struct SamplePlan {
  std::vector<SampleCopy> copies;
  std::map<long, NoteChoice> choices;
  double worst_error_cents = 0;
  size_t bytes = 0;
};

SamplePlan plan_sample(const Scale& scale, int index, const TrackerSample& s,
                       const std::vector<double>& pitches, double base_hz, Level level,
                       double size_scale) {
  SamplePlan plan;
  if (s.frames.empty() || scale.log_rate.empty()) {
    return plan;
  }
  const double tolerance = level.cents / kCentsPerOctave;
  // log2 of the bytes a second each distinct note plays the original at.
  std::set<long> keys;
  std::vector<std::pair<long, double>> wanted;
  for (double p : pitches) {
    if (keys.insert(pitch_key(p)).second) {
      wanted.emplace_back(pitch_key(p), std::log2(base_hz) + (p - kBasePitch) / 12);
    }
  }
  // Ratios allowed (log2): up to kTuningRoom above 1, less when `size_scale` says so, but
  // as far above as the lowest note needs to reach the table's lowest byte, within the byte
  // limit; and kRatioRange below that, or as far below as the highest note needs to reach
  // the table's highest byte.
  double lowest = wanted.empty() ? 0 : wanted.front().second;
  double highest = lowest;
  for (const auto& [key, rate] : wanted) {
    lowest = std::min(lowest, rate);
    highest = std::max(highest, rate);
  }
  const double limit = std::log2(kMaxSampleBytes / source_bytes(s));
  // A sample put on one copy whatever its notes keeps to the plain range: stretched for
  // its lowest or highest note, the one copy would sound the rest worse.
  const double need =
      level.one_copy ? -kWidestRatioRange : scale.log_rate.front() - lowest + tolerance;
  const double hi = std::min(std::max(kTuningRoom + std::log2(size_scale), need), limit);
  const double lo = level.one_copy
                        ? hi - kRatioRange
                        : std::max(std::min(hi - kRatioRange, scale.log_rate.back() - highest),
                                   hi - kWidestRatioRange);

  std::vector<bool> covered(wanted.size(), false);
  size_t left = wanted.size();
  while (left > 0) {
    // The ratio at which most notes not yet placed have a note byte within the tolerance:
    // a sweep over the intervals of ratio around each (note, byte). Notes go first on the
    // bytes that step through a copy at most a byte a sample: a faster step skips bytes
    // (the resampler filters better), and at the loop's end the driver drops the
    // overshoot, which flattens the note. The search keeps near the largest ratio
    // (resampling down loses treble) and looks further down only for notes it cannot
    // place there, unless the level is compact.
    double best_x = hi;
    size_t best_count = 0;
    size_t usable = scale.log_rate.size();
    for (const size_t bytes : {scale.slow, scale.log_rate.size()}) {
      const std::vector<double> bands =
          level.compact ? std::vector<double>{hi - lo} : std::vector<double>{kNearBand, 1, hi - lo};
      for (const double band : bands) {
        struct Edge {
          double x;
          bool opens;
          size_t note;
        };
        std::vector<Edge> edges;
        for (size_t j = 0; j < wanted.size(); ++j) {
          for (size_t d = 0; d < bytes && !covered[j]; ++d) {
            const double c = scale.log_rate[d] - wanted[j].second;
            const double a = std::max(c - tolerance, hi - band);
            const double b = std::min(c + tolerance, hi);
            if (a <= b) {
              edges.push_back({a, true, j});
              edges.push_back({b, false, j});
            }
          }
        }
        std::sort(edges.begin(), edges.end(), [](const Edge& p, const Edge& q) {
          return p.x != q.x ? p.x < q.x : p.opens > q.opens;
        });
        std::vector<int> open(wanted.size(), 0);
        size_t count = 0;
        for (const Edge& e : edges) {
          if (e.opens) {
            count += open[e.note]++ == 0 ? 1 : 0;
            if (count >= best_count) {
              best_count = count;
              best_x = e.x;
            }
          } else {
            count -= --open[e.note] == 0 ? 1 : 0;
          }
        }
        if (best_count > 0) {
          break;
        }
      }
      if (best_count > 0) {
        usable = bytes;
        break;
      }
    }
    // The notes placed at best_x, and where the ratio may go while each stays within the
    // tolerance of its note byte; when nothing places any (notes far outside the table),
    // they all go on one copy at the largest ratio, each on the byte nearest to it.
    std::vector<std::pair<size_t, size_t>> members;  // note, byte
    double lo_x = lo;
    double hi_x = hi;
    for (size_t j = 0; j < wanted.size(); ++j) {
      if (covered[j]) {
        continue;
      }
      const size_t d = scale.nearest(wanted[j].second + best_x, usable);
      const double c = scale.log_rate[d] - wanted[j].second;
      if (std::abs(c - best_x) <= tolerance + kRounding || best_count == 0 || level.one_copy) {
        members.emplace_back(j, d);
        lo_x = std::max(lo_x, c - tolerance);
        hi_x = std::min(hi_x, c + tolerance);
      }
    }
    if (lo_x > hi_x) {
      lo_x = hi_x = best_x;
    }
    // Centred between the members' own ratios, so that the largest error is least.
    double c_min = hi_x;
    double c_max = lo_x;
    for (const auto& [j, d] : members) {
      const double c = scale.log_rate[d] - wanted[j].second;
      c_min = std::min(c_min, c);
      c_max = std::max(c_max, c);
    }
    const double centre = std::clamp((c_min + c_max) / 2, lo_x, hi_x);
    const double half = std::min(centre - lo_x, hi_x - centre);
    const Fitted fitted = fit_loop(s, centre - half, centre + half);
    SampleCopy copy;
    copy.sample = index;
    copy.ratio = fitted.ratio;
    copy.loop_repeats = fitted.repeats;
    copy.loop_bytes = fitted.loop_bytes;
    copy.shortened = fitted.ratio < 1 && hi < 0;
    const int copy_index = static_cast<int>(plan.copies.size());
    plan.copies.push_back(copy);
    plan.bytes += copy_bytes(s, copy);
    const double x = std::log2(fitted.ratio);
    for (const auto& [j, d] : members) {
      covered[j] = true;
      --left;
      const size_t n = scale.nearest(wanted[j].second + x, usable);
      NoteChoice choice;
      choice.copy = copy_index;
      choice.note = scale.note[n];
      choice.error_cents = (scale.log_rate[n] - wanted[j].second - x) * kCentsPerOctave;
      plan.worst_error_cents = std::max(plan.worst_error_cents, std::abs(choice.error_cents));
      plan.choices[wanted[j].first] = choice;
    }
  }
  return plan;
}

}  // namespace

long pitch_key(double pitch) {
  return std::lround(pitch * 1000);
}

NoteChoice PitchPlan::choose(int sample, double pitch) const {
  const auto it = choices.find({sample, pitch_key(pitch)});
  return it == choices.end() ? NoteChoice{} : it->second;
}

size_t PitchPlan::bytes(const std::vector<TrackerSample>& samples) const {
  size_t total = 0;
  for (const SampleCopy& c : copies) {
    total += copy_bytes(samples[static_cast<size_t>(c.sample)], c);
  }
  return total;
}

std::vector<std::pair<int, long>> PitchPlan::notes_off(double limit_cents) const {
  std::vector<std::pair<int, long>> off;
  for (const auto& [at, choice] : choices) {
    if (std::abs(choice.error_cents) > limit_cents) {
      off.push_back(at);
    }
  }
  std::stable_sort(off.begin(), off.end(), [this](const auto& a, const auto& b) {
    return std::abs(choices.at(a).error_cents) > std::abs(choices.at(b).error_cents);
  });
  return off;
}

PitchPlan plan_pitches(const NotesBySample& notes, const std::vector<TrackerSample>& samples,
                       double base_hz, const DriverClock& clock, size_t instruments, size_t bytes) {
  const Scale scale(clock);
  struct State {
    int index;
    size_t level = 0;
    double size_scale = 1;
    SamplePlan plan;
  };
  std::vector<State> states;
  for (const auto& [index, pitches] : notes) {
    states.push_back({index, 0, 1, {}});
  }
  const auto replan = [&](State& st) {
    st.plan = plan_sample(scale, st.index, samples[static_cast<size_t>(st.index)],
                          notes.at(st.index), base_hz, kLevels[st.level], st.size_scale);
  };
  for (State& st : states) {
    replan(st);
  }
  bool fits = false;
  for (int shrinks = 0;;) {
    size_t copies = 0;
    size_t total = 0;
    for (const State& st : states) {
      copies += st.plan.copies.size();
      total += st.plan.bytes;
    }
    const bool too_many = copies > instruments;
    if (!too_many && total <= bytes) {
      fits = true;
      break;
    }
    // The sample that costs most (in copies when there are too many, else in bytes) and
    // can still do with fewer gets the next, wider tolerance.
    State* worst = nullptr;
    for (State& st : states) {
      if (st.level + 1 >= kLevelCount) {
        continue;
      }
      const auto cost = [too_many](const State& x) {
        return too_many ? std::make_pair(x.plan.copies.size(), x.plan.bytes)
                        : std::make_pair(x.plan.bytes, x.plan.copies.size());
      };
      if (worst == nullptr || cost(st) > cost(*worst)) {
        worst = &st;
      }
    }
    if (worst != nullptr && !too_many && kLevels[worst->level + 1].cents > kPitchGoalCents) {
      State* longest = nullptr;
      for (State& st : states) {
        if (st.size_scale * kTradeStep >= kSmallestTrade &&
            (longest == nullptr || st.plan.bytes > longest->plan.bytes)) {
          longest = &st;
        }
      }
      if (longest != nullptr) {
        longest->size_scale *= kTradeStep;
        replan(*longest);
        continue;
      }
    }
    if (worst != nullptr) {
      ++worst->level;
      replan(*worst);
      continue;
    }
    // Every sample at the widest tolerance: all are resampled further down, in proportion.
    if (too_many || shrinks++ == kMaxShrinks) {
      break;
    }
    const double factor = std::max(kShrink, 0.98 * static_cast<double>(bytes) / total);
    for (State& st : states) {
      st.size_scale *= factor;
      replan(st);
    }
  }

  PitchPlan plan;
  plan.fits = fits;
  for (const State& st : states) {
    const int first = static_cast<int>(plan.copies.size());
    for (SampleCopy c : st.plan.copies) {
      c.shortened = c.shortened || (st.size_scale < 1 && c.ratio < 1);
      plan.copies.push_back(c);
    }
    for (auto [key, choice] : st.plan.choices) {
      choice.copy += first;
      plan.choices[{st.index, key}] = choice;
    }
    plan.worst_error_cents = std::max(plan.worst_error_cents, st.plan.worst_error_cents);
    if (st.size_scale < 1) {
      plan.rate_kept[st.index] = st.size_scale;
    }
  }
  return plan;
}

}  // namespace import
