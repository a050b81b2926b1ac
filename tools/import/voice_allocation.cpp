#include "tools/import/voice_allocation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>
#include <utility>

namespace import {
namespace {

constexpr size_t kVoices = kMaxChosenChannels;
constexpr double kFullVolume = 64;
// A sample this strong (root mean square, -1..1) sounds at full strength; weaker ones count
// as quieter, down to a floor so that a soft sample still counts.
constexpr double kStrongRms = 0.2;
constexpr double kWeakest = 0.1;
constexpr size_t kRmsFrames = 1 << 16;
// A sample played at this many pitches or more in the song is tonal; fewer, a drum hit.
constexpr size_t kTonalPitches = 3;
// What the roles add to a note's loudness.
constexpr double kTonalWorth = 0.3;
constexpr double kMelodyWorth = 1.0;
constexpr double kBassWorth = 0.7;
constexpr double kDrumShare = 0.5;  // a drum hit counts half its loudness
// A note that runs out is worth this share of itself at its very end.
constexpr double kRunOutFloor = 0.25;
// A sounding note gives its voice only to a note worth clearly more: this factor and margin.
constexpr double kStealFactor = 1.1;
constexpr double kStealMargin = 0.05;

struct Note {
  int channel = 0;
  size_t start = 0;
  size_t last = 0;  // the last row it is heard in the original
  int sample = 0;
  double pitch = 0;
  double seconds = std::numeric_limits<double>::infinity();  // until a one-shot sample ends
  bool tonal = false;
  int voice = -1;
  size_t end = 0;  // the last row it sounds in the fold
};

double strength(const TrackerSample& s) {
  const size_t n = std::min(s.frames.size(), kRmsFrames);
  if (n == 0) {
    return kWeakest;
  }
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += static_cast<double>(s.frames[i]) * s.frames[i];
  }
  return std::clamp(std::sqrt(sum / static_cast<double>(n)) / kStrongRms, kWeakest, 1.0);
}

class Folder {
 public:
  explicit Folder(TrackerSong& song) : song_(song) {
    for (const TrackerSample& s : song.samples) {
      strength_.push_back(strength(s));
    }
    double t = 0;
    for (const PlayedRow& row : song.rows) {
      row_start_.push_back(t);
      t += row.seconds;
    }
    for (const PlayedRow& row : song.rows) {
      channels_ = std::max(channels_, row.all.size());
    }
  }

  std::vector<ChannelNotes> fold() {
    find_notes();
    allocate();
    fill();
    std::vector<ChannelNotes> tally(channels_);
    for (const Note& n : notes_) {
      ChannelNotes& t = tally[static_cast<size_t>(n.channel)];
      ++t.notes;
      if (n.voice < 0) {
        ++t.dropped;
      } else if (n.end < n.last) {
        ++t.cut_short;
      } else {
        ++t.kept;
      }
    }
    return tally;
  }

 private:
  const RowChannel* at(size_t row, int channel) const {
    const std::vector<RowChannel>& all = song_.rows[row].all;
    return static_cast<size_t>(channel) < all.size() ? &all[static_cast<size_t>(channel)] : nullptr;
  }

  bool heard(const Note& n, size_t row) const {
    const RowChannel* rc = at(row, n.channel);
    return rc != nullptr && rc->sample == n.sample &&
           (rc->volume_start > 0 || rc->volume_end > 0) &&
           row_start_[row] - row_start_[n.start] < n.seconds;
  }

  // Each channel's notes, from a trigger to the last row heard before the next one.
  void find_notes() {
    std::vector<std::set<long>> pitches(song_.samples.size());
    for (int ch = 0; ch < static_cast<int>(channels_); ++ch) {
      int open = -1;
      for (size_t row = 0; row < song_.rows.size(); ++row) {
        const RowChannel* rc = at(row, ch);
        if (rc == nullptr) {
          continue;
        }
        if (rc->trigger && rc->sample >= 0 &&
            static_cast<size_t>(rc->sample) < song_.samples.size()) {
          Note n;
          n.channel = ch;
          n.start = n.last = row;
          n.sample = rc->sample;
          n.pitch = rc->pitch_start;
          const TrackerSample& s = song_.samples[static_cast<size_t>(rc->sample)];
          const double rate = song_.base_hz * std::exp2((n.pitch - kBasePitch) / 12);
          if (s.loop_start < 0 && rate > 0) {
            n.seconds = static_cast<double>(s.frames.size()) / rate;
          }
          pitches[static_cast<size_t>(n.sample)].insert(std::lround(n.pitch));
          notes_.push_back(n);
          open = static_cast<int>(notes_.size()) - 1;
          continue;
        }
        if (open < 0) {
          continue;
        }
        Note& n = notes_[static_cast<size_t>(open)];
        if (rc->sample != n.sample || row_start_[row] - row_start_[n.start] >= n.seconds) {
          open = -1;
        } else if (heard(n, row)) {
          n.last = row;
        }
      }
    }
    for (Note& n : notes_) {
      const TrackerSample& s = song_.samples[static_cast<size_t>(n.sample)];
      n.tonal = pitches[static_cast<size_t>(n.sample)].size() >= kTonalPitches || s.loop_start >= 0;
    }
    std::stable_sort(notes_.begin(), notes_.end(),
                     [](const Note& a, const Note& b) { return a.start < b.start; });
  }

  // Whether a tonal note is the melody (the highest of the tonal notes sounding in the
  // original) and the bass (the lowest).
  std::pair<bool, bool> roles(const Note& n, const std::vector<size_t>& sounding) const {
    bool highest = true;
    bool lowest = true;
    for (size_t k : sounding) {
      const Note& o = notes_[k];
      if (&o == &n || !o.tonal) {
        continue;
      }
      highest = highest && n.pitch >= o.pitch;
      lowest = lowest && n.pitch <= o.pitch;
    }
    return {highest, lowest};
  }

  // What a note is worth in `row`, at its start or while it sounds, among the notes
  // `sounding` in the original.
  double worth(const Note& n, size_t row, const std::vector<size_t>& sounding) const {
    const RowChannel* rc = at(row, n.channel);
    const int volume = rc != nullptr ? std::max(rc->volume_start, rc->volume_end) : 0;
    const double loud = volume / kFullVolume * strength_[static_cast<size_t>(n.sample)];
    double w = loud * kDrumShare;
    if (n.tonal) {
      const auto [melody, bass] = roles(n, sounding);
      w = loud + kTonalWorth + (melody ? kMelodyWorth : 0) + (bass ? kBassWorth : 0);
    }
    if (std::isfinite(n.seconds) && n.seconds > 0) {
      const double left = 1 - (row_start_[row] - row_start_[n.start]) / n.seconds;
      w *= kRunOutFloor + (1 - kRunOutFloor) * std::clamp(left, 0.0, 1.0);
    }
    return w;
  }

  void allocate() {
    std::array<int, kVoices> holder{};  // the note in each voice, -1 free
    std::array<int, kVoices> last_channel{};
    holder.fill(-1);
    last_channel.fill(-1);
    std::vector<size_t> sounding;  // the notes sounding in the original's row
    size_t i = 0;
    while (i < notes_.size()) {
      const size_t row = notes_[i].start;
      size_t j = i;
      while (j < notes_.size() && notes_[j].start == row) {
        ++j;
      }
      std::erase_if(sounding, [&](size_t k) { return notes_[k].last < row; });
      // The notes of a row in the order of their worth.
      std::vector<size_t> starting;
      for (size_t k = i; k < j; ++k) {
        starting.push_back(k);
        sounding.push_back(k);
      }
      std::stable_sort(starting.begin(), starting.end(), [&](size_t a, size_t b) {
        return worth(notes_[a], row, sounding) > worth(notes_[b], row, sounding);
      });
      for (size_t v = 0; v < kVoices; ++v) {
        if (holder[v] >= 0 && notes_[static_cast<size_t>(holder[v])].end < row) {
          holder[v] = -1;
        }
      }
      for (size_t k : starting) {
        Note& n = notes_[k];
        int chosen = -1;
        for (size_t v = 0; v < kVoices; ++v) {
          if (holder[v] < 0 && (chosen < 0 || last_channel[v] == n.channel)) {
            chosen = static_cast<int>(v);
          }
        }
        if (chosen < 0) {
          const double mine = worth(n, row, sounding);
          double least = std::numeric_limits<double>::infinity();
          for (size_t v = 0; v < kVoices; ++v) {
            const Note& held = notes_[static_cast<size_t>(holder[v])];
            const double w = held.start == row ? std::numeric_limits<double>::infinity()
                                               : worth(held, row, sounding);
            if (w < least) {
              least = w;
              chosen = static_cast<int>(v);
            }
          }
          if (!(mine > least * kStealFactor + kStealMargin)) {
            continue;  // dropped
          }
          notes_[static_cast<size_t>(holder[static_cast<size_t>(chosen)])].end = row - 1;
        }
        n.voice = chosen;
        n.end = n.last;
        holder[static_cast<size_t>(chosen)] = static_cast<int>(k);
        last_channel[static_cast<size_t>(chosen)] = n.channel;
      }
      i = j;
    }
  }

  void fill() {
    for (PlayedRow& row : song_.rows) {
      row.channels.fill(RowChannel{});
    }
    for (const Note& n : notes_) {
      if (n.voice < 0) {
        continue;
      }
      for (size_t row = n.start; row <= n.end && row < song_.rows.size(); ++row) {
        const RowChannel* rc = at(row, n.channel);
        if (rc != nullptr) {
          song_.rows[row].channels[static_cast<size_t>(n.voice)] = *rc;
        }
      }
    }
    for (PlayedRow& row : song_.rows) {
      row.all = {};
    }
    count_lost_effects(song_);
  }

  TrackerSong& song_;
  std::vector<double> strength_;
  std::vector<double> row_start_;
  size_t channels_ = 0;
  std::vector<Note> notes_;
};

}  // namespace

std::vector<ChannelNotes> fold_voices(TrackerSong& song) {
  return Folder(song).fold();
}

}  // namespace import
