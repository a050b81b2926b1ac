#include "pitch_plan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "music/driver/module.h"

namespace import {
namespace {

using music::driver::kMaxSampleBytes;

// The driver's notes, their pitch as log2 of the bytes a second they play, sorted.
struct Scale {
  std::vector<double> log_rate;
  std::vector<uint8_t> note;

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
  }

  // The entry nearest to `value` (log2 of a rate).
  size_t nearest(double value) const {
    const auto it = std::lower_bound(log_rate.begin(), log_rate.end(), value);
    size_t i = static_cast<size_t>(it - log_rate.begin());
    if (i == log_rate.size() || (i > 0 && value - log_rate[i - 1] < log_rate[i] - value)) {
      --i;
    }
    return i;
  }
};

constexpr double kCentsPerOctave = 1200;
// How far below the largest ratio a copy may be resampled (three octaves).
constexpr double kRatioRange = 3;

// The bytes a copy with ratio 2^x takes, before its loop is fitted.
double copy_bytes(const TrackerSample& s, double ratio) {
  const double length = s.loop_start >= 0 ? s.loop_end : static_cast<double>(s.frames.size());
  return length * ratio;
}

struct Fitted {
  double ratio;
  int repeats;
  int loop_bytes;
};

// A ratio inside [lo, hi] (log2) that makes the copy's loop a whole number of bytes: the
// loop is repeated k times and resampled to M bytes, M / (k x loop) being the ratio.
Fitted fit_loop(const TrackerSample& s, double lo, double hi, double cap) {
  const double mid = std::exp2((lo + hi) / 2);
  if (s.loop_start < 0) {
    return {mid, 1, 0};
  }
  const int loop = s.loop_end - s.loop_start;
  for (int k = 1; k <= 4096; ++k) {
    const double span = static_cast<double>(k) * loop;
    if (s.loop_start * std::exp2(lo) + span * std::exp2(lo) > cap) {
      break;
    }
    const double first = std::ceil(span * std::exp2(lo));
    const double last = std::floor(span * std::exp2(hi));
    if (first <= last) {
      const double m = std::clamp(std::round(span * mid), first, last);
      if (s.loop_start * (m / span) + m <= cap) {
        return {m / span, k, static_cast<int>(m)};
      }
    }
  }
  const double m = std::max(1.0, std::round(loop * mid));
  return {m / loop, 1, static_cast<int>(m)};
}

}  // namespace

long pitch_key(double pitch) {
  return std::lround(pitch * 1000);
}

NoteChoice PitchPlan::choose(int sample, double pitch) const {
  const auto it = choices.find({sample, pitch_key(pitch)});
  return it == choices.end() ? NoteChoice{} : it->second;
}

PitchPlan plan_pitches(const NotesBySample& notes, const std::vector<TrackerSample>& samples,
                       double base_hz, const DriverClock& clock, double tolerance_cents,
                       double size_scale) {
  const Scale scale(clock);
  const double tolerance = tolerance_cents / kCentsPerOctave;
  PitchPlan plan;
  for (const auto& [index, pitches] : notes) {
    const TrackerSample& s = samples[static_cast<size_t>(index)];
    if (s.frames.empty()) {
      continue;
    }
    // log2 of the bytes a second each distinct note plays the original at.
    std::set<long> keys;
    std::vector<std::pair<long, double>> wanted;
    for (double p : pitches) {
      if (keys.insert(pitch_key(p)).second) {
        wanted.emplace_back(pitch_key(p), std::log2(base_hz) + (p - kBasePitch) / 12);
      }
    }
    // Ratios allowed: up to a semitone above 1 (room to tune), less when the byte limit or
    // `size_scale` says so, and three octaves below that.
    const double bytes_at_1 = std::max(copy_bytes(s, 1), 1.0);
    const double limit = std::log2(kMaxSampleBytes / bytes_at_1);
    const double hi = std::min(1.0 / 12 + std::log2(size_scale), limit);
    const double lo = hi - kRatioRange;
    const double cap = kMaxSampleBytes;

    // The error of a note at ratio 2^x: the nearest note byte's pitch less the wanted one.
    const auto error_at = [&](double x, double want) {
      const double v = want + x;
      const size_t i = scale.nearest(v);
      return scale.log_rate[i] - v;
    };

    std::vector<bool> covered(wanted.size(), false);
    for (;;) {
      size_t left = 0;
      for (bool c : covered) {
        left += c ? 0 : 1;
      }
      if (left == 0) {
        break;
      }
      // Candidate ratios: those that put a note exactly on a note byte, or at either edge
      // of the tolerance around one. The best covers most notes, then stays nearest 1.
      double best_x = 0;
      size_t best_count = 0;
      for (size_t j = 0; j < wanted.size(); ++j) {
        if (covered[j]) {
          continue;
        }
        for (double r : scale.log_rate) {
          for (double edge : {-tolerance, 0.0, tolerance}) {
            const double x = r - wanted[j].second + edge * 0.999;
            if (x < lo || x > hi) {
              continue;
            }
            size_t count = 0;
            for (size_t i = 0; i < wanted.size(); ++i) {
              if (!covered[i] && std::abs(error_at(x, wanted[i].second)) <= tolerance) {
                ++count;
              }
            }
            if (count > best_count ||
                (count == best_count && count > 0 && std::abs(x) < std::abs(best_x))) {
              best_count = count;
              best_x = x;
            }
          }
        }
      }
      std::vector<size_t> members;
      double lo_x = lo;
      double hi_x = hi;
      if (best_count == 0) {
        // A note no ratio in range brings within the tolerance (far outside the table):
        // the ratio that brings it nearest, on a copy of its own.
        size_t j = 0;
        while (covered[j]) {
          ++j;
        }
        double x_best = hi;
        for (double x = lo; x <= hi; x += 1.0 / kCentsPerOctave) {
          if (std::abs(error_at(x, wanted[j].second)) <
              std::abs(error_at(x_best, wanted[j].second))) {
            x_best = x;
          }
        }
        members.push_back(j);
        lo_x = hi_x = x_best;
      } else {
        for (size_t i = 0; i < wanted.size(); ++i) {
          if (!covered[i] && std::abs(error_at(best_x, wanted[i].second)) <= tolerance) {
            members.push_back(i);
            // Where this note stays within the tolerance of the same note byte.
            const double target = scale.log_rate[scale.nearest(wanted[i].second + best_x)];
            lo_x = std::max(lo_x, target - wanted[i].second - tolerance);
            hi_x = std::min(hi_x, target - wanted[i].second + tolerance);
          }
        }
        if (lo_x > hi_x) {
          lo_x = hi_x = best_x;
        }
      }
      const Fitted fitted = fit_loop(s, lo_x, hi_x, cap);
      SampleCopy copy;
      copy.sample = index;
      copy.ratio = fitted.ratio;
      copy.loop_repeats = fitted.repeats;
      copy.loop_bytes = fitted.loop_bytes;
      copy.shortened = fitted.ratio < 1 && hi < 0;
      const int copy_index = static_cast<int>(plan.copies.size());
      plan.copies.push_back(copy);
      const double x = std::log2(fitted.ratio);
      for (size_t i : members) {
        covered[i] = true;
        const size_t n = scale.nearest(wanted[i].second + x);
        NoteChoice choice;
        choice.copy = copy_index;
        choice.note = scale.note[n];
        choice.error_cents = (scale.log_rate[n] - wanted[i].second - x) * kCentsPerOctave;
        plan.worst_error_cents = std::max(plan.worst_error_cents, std::abs(choice.error_cents));
        plan.choices[{index, wanted[i].first}] = choice;
      }
    }
  }
  return plan;
}

}  // namespace import
