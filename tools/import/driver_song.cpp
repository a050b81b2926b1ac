#include "tools/import/driver_song.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "music/driver/module.h"
#include "music/driver/module_writer.h"
#include "music/driver/sequencer.h"

namespace import {
namespace {

namespace drv = music::driver;

// One pattern's bytes. Of fixed size: GCC 12 at -O3 warns (-Wstringop-overread) on the
// comparisons of a map keyed by vectors.
using Pattern = std::array<uint8_t, drv::kPatternBytes>;

constexpr int kEffectTicks = drv::kTicksPerRow - 1;  // the row tick runs no slide
constexpr int kPeriodStep = 10;                      // E and F move the period 10 p a tick
constexpr int kMaxSlideNibble = 15;
constexpr uint8_t kLastParameter = 255;

using Row = std::array<drv::PatternEntry, drv::kChannelsPerRow>;

// How much an effect in a slot matters when the tempo or a pattern's end needs the slot:
// the lightest gives way first.
int weight(const drv::PatternEntry& e) {
  switch (e.effect) {
    case drv::kEffectNone:
      return 0;
    case drv::kEffectVolumeSlide:
      return 1;  // the next row's volume puts it right
    case drv::kEffectPortamentoDown:
    case drv::kEffectPortamentoUp:
      return e.parameter == 0 ? 1 : 3;
    case drv::kEffectArpeggio:
      return 2;
    default:
      return 4;
  }
}

// The driver's channel as the rows written so far leave it.
struct Channel {
  int copy = -1;
  uint16_t period = 0;
  int volume = -1;        // -1 until the song sets one
  bool fresh = true;      // no row of the pattern in progress has written the volume yet
  bool arpeggio = false;  // the last row ran J: the step still stands on its last offset
};

class Builder {
 public:
  Builder(const TrackerSong& song, const PitchPlan& plan, const DriverClock& clock)
      : song_(song), plan_(plan), clock_(clock) {
    for (int p = 1; p <= kLastParameter; ++p) {
      row_samples_[static_cast<size_t>(p)] = clock.row_samples(static_cast<uint8_t>(p));
    }
  }

  void add(const PlayedRow& row, const PlayedRow* previous) {
    if (full_) {
      return;
    }
    if (previous == nullptr || row.position != previous->position ||
        row.pattern != previous->pattern || row.row != previous->row + 1) {
      flush();
      begin_pattern();
    }
    // Rows longer than the driver's longest are spread over several driver rows.
    const double target = row.seconds * clock_.interrupt_hz();
    const int parts = std::max(1, static_cast<int>(std::ceil(target / row_samples_.back())));
    for (int part = 0; part < parts && !full_; ++part) {
      if (rows_.size() == drv::kRowsPerPattern) {
        flush();
        begin_pattern();
        if (full_) {
          break;
        }
      }
      rows_.emplace_back();
      Row& out = rows_.back();
      for (size_t ch = 0; ch < drv::kChannelsPerRow; ++ch) {
        channel_row(row.channels[ch], channels_[ch], out[ch], part, parts);
      }
      wanted_samples_ += target / parts;
      set_tempo(out);
    }
    pattern_seconds_ += row.seconds;
  }

  DriverSong finish(const std::vector<DriverSample>& copies) {
    flush();
    DriverSong result;
    result.patterns = static_cast<int>(patterns_.size());
    result.positions = static_cast<int>(positions_.size());
    result.too_long = full_;
    result.seconds_kept = seconds_kept_;
    result.effects_given_way = given_way_;
    result.module = assemble(copies);
    return result;
  }

 private:
  void begin_pattern() {
    tempo_known_ = false;
    wanted_samples_ = 0;
    written_samples_ = 0;
    pattern_seconds_ = 0;
    for (Channel& c : channels_) {
      c.fresh = true;  // written again, so that the pattern plays the same wherever it stands
    }
  }

  // One chosen channel's entry in the part-th of `parts` driver rows of a played row.
  void channel_row(const RowChannel& rc, Channel& ch, drv::PatternEntry& e, int part, int parts) {
    const bool first = part == 0;
    int volume = first ? rc.volume_start : ch.volume;
    if (first && rc.trigger) {
      const NoteChoice choice = plan_.choose(rc.sample, rc.pitch_start);
      if (choice.copy >= 0) {
        e.note = choice.note;
        e.instrument = static_cast<uint8_t>(choice.copy + 1);
        ch.copy = choice.copy;
        ch.period = drv::period_of(choice.note);
        ch.arpeggio = false;
        e.volume = static_cast<uint8_t>(std::max(volume, 0));
      } else {
        volume = 0;  // a note on a sample with no sound
      }
    }
    if (volume >= 0 && (volume != ch.volume || ch.fresh || e.note != drv::kNoNote)) {
      e.volume = static_cast<uint8_t>(volume);
      ch.fresh = false;
    }
    ch.volume = volume;
    if (ch.copy < 0) {
      return;
    }
    // One effect slot: an arpeggio, else a pitch slide, else a volume slide, else the
    // step put back on the period after an arpeggio.
    const int ticks = kEffectTicks * (parts - part);
    if (rc.arpeggio != 0) {
      e.effect = drv::kEffectArpeggio;
      e.parameter = rc.arpeggio;
      ch.arpeggio = true;
      return;
    }
    if (rc.pitch_slide && slide_pitch(rc.pitch_end, ch, e, ticks)) {
      ch.arpeggio = false;
      return;
    }
    if (ch.volume >= 0 && rc.volume_end != ch.volume) {
      const int per_tick =
          static_cast<int>(std::lround(static_cast<double>(rc.volume_end - ch.volume) / ticks));
      const int step = std::clamp(per_tick, -kMaxSlideNibble, kMaxSlideNibble);
      if (step != 0) {
        e.effect = drv::kEffectVolumeSlide;
        e.parameter = static_cast<uint8_t>(step > 0 ? step << 4 : -step);
        ch.volume = std::clamp(ch.volume + kEffectTicks * step, 0, int{drv::kMaxVolume});
        return;
      }
    }
    if (ch.arpeggio && e.note == drv::kNoNote) {
      e.effect = drv::kEffectPortamentoDown;  // E 0: the step from the unchanged period
      e.parameter = 0;
      ch.arpeggio = false;
    }
  }

  // E or F towards the pitch the original reaches by the row's end, spread over the
  // effect ticks left in it; false when no step is worth a slide.
  bool slide_pitch(double pitch_end, Channel& ch, drv::PatternEntry& e, int ticks) {
    const double now = clock_.period_bytes_per_second(ch.period);
    const double want = plan_.copies[static_cast<size_t>(ch.copy)].ratio * song_.base_hz *
                        std::exp2((pitch_end - kBasePitch) / 12);
    if (now <= 0 || want <= 0) {
      return false;
    }
    const double target_period = ch.period * now / want;
    const double delta = target_period - ch.period;
    long p = std::lround(std::abs(delta) / (kPeriodStep * ticks));
    if (delta < 0) {
      // Up no further than the lowest period that still sounds.
      p = std::min<long>(p, (ch.period - drv::kLowestPeriod) / (kPeriodStep * kEffectTicks));
    }
    p = std::clamp<long>(p, 0, kLastParameter);
    if (p == 0) {
      return false;
    }
    e.effect = delta > 0 ? drv::kEffectPortamentoDown : drv::kEffectPortamentoUp;
    e.parameter = static_cast<uint8_t>(p);
    const long moved = kPeriodStep * kEffectTicks * p;
    ch.period = static_cast<uint16_t>(delta > 0 ? ch.period + moved : ch.period - moved);
    return true;
  }

  // The A whose row length brings the rows written so far nearest to the original's.
  void set_tempo(Row& row) {
    const double wanted = wanted_samples_ - written_samples_;
    uint8_t best = 1;
    for (int p = 1; p <= kLastParameter; ++p) {
      if (std::abs(row_samples_[static_cast<size_t>(p)] - wanted) <
          std::abs(row_samples_[best] - wanted)) {
        best = static_cast<uint8_t>(p);
      }
    }
    if (!tempo_known_ || row_samples_[best] != row_samples_[tempo_]) {
      drv::PatternEntry* slot = free_slot(row, 1);
      if (slot != nullptr) {
        slot->effect = drv::kEffectTempo;
        slot->parameter = best;
        tempo_ = best;
        tempo_known_ = true;
      }
    }
    written_samples_ += tempo_known_ ? row_samples_[tempo_] : row_samples_[best];
  }

  // A slot with no effect, or one whose effect weighs at most `give_way` (counted).
  drv::PatternEntry* free_slot(Row& row, int give_way) {
    drv::PatternEntry* lightest = nullptr;
    for (drv::PatternEntry& e : row) {
      if (e.effect == drv::kEffectNone) {
        return &e;
      }
      if (weight(e) <= give_way && (lightest == nullptr || weight(e) < weight(*lightest))) {
        lightest = &e;
      }
    }
    if (lightest != nullptr) {
      ++given_way_;
    }
    return lightest;
  }

  // Ends the pattern in progress (a C on its last row when it has fewer than 64) and
  // stores it, or the same pattern stored before, at the next order position.
  void flush() {
    if (rows_.empty()) {
      return;
    }
    if (rows_.size() < drv::kRowsPerPattern) {
      drv::PatternEntry* slot = free_slot(rows_.back(), 3);
      if (slot != nullptr) {
        slot->effect = drv::kEffectPatternBreak;
        slot->parameter = 0;
      }
    }
    Pattern bytes{};
    for (size_t r = 0; r < drv::kRowsPerPattern; ++r) {
      for (size_t ch = 0; ch < drv::kChannelsPerRow; ++ch) {
        const auto entry = drv::encode_entry(r < rows_.size() ? rows_[r][ch] : drv::PatternEntry{});
        std::copy(entry.begin(), entry.end(),
                  bytes.begin() +
                      static_cast<std::ptrdiff_t>(drv::kRowBytes * r + drv::kEntryBytes * ch));
      }
    }
    rows_.clear();
    auto it = pattern_numbers_.find(bytes);
    if (positions_.size() + 1 >= drv::kOrderListEntries ||
        (it == pattern_numbers_.end() && patterns_.size() >= drv::kMaxPatterns)) {
      full_ = true;  // the order list keeps its end marker
      return;
    }
    if (it == pattern_numbers_.end()) {
      it = pattern_numbers_.emplace(bytes, static_cast<int>(patterns_.size())).first;
      patterns_.push_back(bytes);
    }
    positions_.push_back(it->second);
    seconds_kept_ += pattern_seconds_;
  }

  std::vector<uint8_t> assemble(const std::vector<DriverSample>& copies) const {
    std::vector<uint8_t> order(positions_.begin(), positions_.end());
    std::vector<uint8_t> m =
        drv::module_header(song_.title, drv::kInitialTempo, patterns_.size(), order);
    const size_t instruments = std::min<size_t>(copies.size(), drv::kInstrumentCount);
    for (size_t i = 0; i < instruments; ++i) {
      const DriverSample& s = copies[i];
      const bool loops = s.loop_start >= 0;
      drv::put_instrument(m, i,
                          {.name = song_.samples[static_cast<size_t>(plan_.copies[i].sample)].name,
                           .length = static_cast<uint16_t>(s.bytes.size()),
                           .loop_start = static_cast<uint16_t>(loops ? s.loop_start : 0),
                           .loop_end = loops ? static_cast<uint16_t>(s.bytes.size()) : drv::kNoLoop,
                           .volume = drv::kMaxVolume});
    }
    for (const auto& p : patterns_) {
      m.insert(m.end(), p.begin(), p.end());
    }
    for (size_t i = 0; i < instruments; ++i) {
      drv::append_sample(m, copies[i].bytes);
    }
    return m;
  }

  const TrackerSong& song_;
  const PitchPlan& plan_;
  const DriverClock& clock_;
  std::array<double, kLastParameter + 1> row_samples_{};
  std::array<Channel, drv::kChannelsPerRow> channels_{};
  std::vector<Row> rows_;
  bool tempo_known_ = false;
  uint8_t tempo_ = 1;
  double wanted_samples_ = 0;
  double written_samples_ = 0;
  double pattern_seconds_ = 0;
  double seconds_kept_ = 0;
  int given_way_ = 0;
  bool full_ = false;
  std::vector<Pattern> patterns_;
  std::map<Pattern, int> pattern_numbers_;
  std::vector<int> positions_;
};

}  // namespace

DriverSong build_driver_song(const TrackerSong& song, const PitchPlan& plan,
                             const std::vector<DriverSample>& copies, const DriverClock& clock) {
  Builder builder(song, plan, clock);
  const PlayedRow* previous = nullptr;
  for (const PlayedRow& row : song.rows) {
    builder.add(row, previous);
    previous = &row;
  }
  return builder.finish(copies);
}

}  // namespace import
