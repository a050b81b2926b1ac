// fold_voices on small walked songs built here: which notes sound in the four voices.

#include "tools/import/voice_allocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using import::ChannelNotes;
using import::PlayedRow;
using import::RowChannel;
using import::TrackerSample;
using import::TrackerSong;

constexpr double kRowSeconds = 0.1;
constexpr int kTone = 0;  // a looped sine: tonal
constexpr int kDrum = 1;  // a short burst, always at one pitch: a drum hit

struct NoteSpec {
  int channel;
  int row;
  int rows;  // heard for this many rows
  double pitch;
  int sample = kTone;
  int volume = 48;
};

TrackerSample tone() {
  TrackerSample s;
  for (int i = 0; i < 64; ++i) {
    s.frames.push_back(static_cast<float>(0.5 * std::sin(i * 2 * M_PI / 64)));
  }
  s.loop_start = 0;
  s.loop_end = 64;
  return s;
}

TrackerSample drum() {
  TrackerSample s;
  for (int i = 0; i < 4000; ++i) {
    s.frames.push_back(i % 2 == 0 ? 0.6f : -0.6f);
  }
  return s;
}

TrackerSong walked(int channels, int rows, const std::vector<NoteSpec>& notes) {
  TrackerSong song;
  song.samples = {tone(), drum()};
  for (int r = 0; r < rows; ++r) {
    PlayedRow row;
    row.row = r;
    row.seconds = kRowSeconds;
    row.all.resize(static_cast<size_t>(channels));
    song.rows.push_back(row);
  }
  for (const NoteSpec& n : notes) {
    for (int r = n.row; r < n.row + n.rows && r < rows; ++r) {
      RowChannel& rc = song.rows[static_cast<size_t>(r)].all[static_cast<size_t>(n.channel)];
      rc.trigger = r == n.row;
      rc.sample = n.sample;
      rc.pitch_start = rc.pitch_end = n.pitch;
      rc.volume_start = rc.volume_end = n.volume;
    }
    // The channel falls silent after the note, its sample still set.
    const int after = n.row + n.rows;
    if (after < rows) {
      RowChannel& rc = song.rows[static_cast<size_t>(after)].all[static_cast<size_t>(n.channel)];
      if (!rc.trigger) {
        rc.sample = n.sample;
        rc.pitch_start = rc.pitch_end = n.pitch;
      }
    }
  }
  song.seconds = rows * kRowSeconds;
  return song;
}

// The notes that start in the voices, as (row, pitch).
std::set<std::pair<int, double>> started(const TrackerSong& song) {
  std::set<std::pair<int, double>> out;
  for (const PlayedRow& row : song.rows) {
    for (const RowChannel& v : row.channels) {
      if (v.trigger) {
        out.insert({row.row, v.pitch_start});
      }
    }
  }
  return out;
}

// Whether a note of `pitch` is heard in some voice in `row`.
bool heard(const TrackerSong& song, int row, double pitch) {
  for (const RowChannel& v : song.rows[static_cast<size_t>(row)].channels) {
    if (v.sample >= 0 && v.pitch_start == pitch && (v.volume_start > 0 || v.volume_end > 0)) {
      return true;
    }
  }
  return false;
}

struct FoldCase {
  std::string name;
  int channels;
  int rows;
  std::vector<NoteSpec> notes;
  std::vector<std::pair<int, double>> must_sound;      // (row, pitch) heard in a voice
  std::vector<std::pair<int, double>> must_not_start;  // (row, pitch) started nowhere
  std::vector<ChannelNotes> tally;
};

void PrintTo(const FoldCase& c, std::ostream* os) {
  *os << c.name;
}

// Four chords held under a melody of eight notes in the fifth channel.
FoldCase melody_over_chords() {
  FoldCase c{
      "five channels, the melody and the bass sound over held chords", 5, 16, {}, {}, {}, {}};
  for (int ch = 0; ch < 4; ++ch) {
    c.notes.push_back({ch, 0, 16, 48.0 + 4 * ch});
  }
  for (int i = 0; i < 8; ++i) {
    c.notes.push_back({4, 2 * i, 2, 72.0 + i});
    c.must_sound.push_back({2 * i, 72.0 + i});
    c.must_sound.push_back({2 * i + 1, 72.0 + i});
  }
  for (int r = 0; r < 16; ++r) {
    c.must_sound.push_back({r, 48.0});  // the bass throughout
  }
  // The chord note next under the melody gives its voice up at the melody's first note
  // (they start together: it never starts).
  c.must_not_start.push_back({0, 60.0});
  c.tally = {{1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 0, 0, 1}, {8, 8, 0, 0}};
  return c;
}

// Four tonal voices held while a drum channel hits on every other row: the drums yield.
FoldCase drums_yield() {
  FoldCase c{"a drum channel yields to four held tonal notes", 5, 12, {}, {}, {}, {}};
  for (int ch = 0; ch < 4; ++ch) {
    c.notes.push_back({ch + 1, 0, 12, 50.0 + 5 * ch});
    for (int r = 0; r < 12; ++r) {
      c.must_sound.push_back({r, 50.0 + 5 * ch});
    }
  }
  for (int r = 0; r < 12; r += 2) {
    c.notes.push_back({0, r, 1, 84.0, kDrum, 64});
    c.must_not_start.push_back({r, 84.0});
  }
  c.tally = {{6, 0, 0, 6}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}};
  return c;
}

// With a voice to spare, the same drums all sound.
FoldCase drums_in_a_free_voice() {
  FoldCase c{"drums sound in the voice three held notes leave free", 5, 12, {}, {}, {}, {}};
  for (int ch = 0; ch < 3; ++ch) {
    c.notes.push_back({ch + 1, 0, 12, 50.0 + 5 * ch});
  }
  for (int r = 0; r < 12; r += 2) {
    c.notes.push_back({0, r, 1, 60.0, kDrum, 64});
    c.must_sound.push_back({r, 60.0});
  }
  c.tally = {{6, 6, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {0, 0, 0, 0}};
  return c;
}

// Six channels whose notes overlap three at a time: a voice freed by an ending note takes
// the next, so that all sound whole.
FoldCase overlapping_notes() {
  FoldCase c{
      "six channels of overlapping notes, never more than three at once", 6, 12, {}, {}, {}, {}};
  for (int ch = 0; ch < 6; ++ch) {
    c.notes.push_back({ch, ch, 3, 55.0 + ch});
    for (int r = ch; r < ch + 3; ++r) {
      c.must_sound.push_back({r, 55.0 + ch});
    }
  }
  c.tally = std::vector<ChannelNotes>(6, ChannelNotes{1, 1, 0, 0});
  return c;
}

// Five notes at once, the fifth a loud melody note that comes later: the quietest middle
// note is cut short for it, the bass keeps on.
FoldCase melody_cuts_a_middle_note() {
  FoldCase c{"a later melody note cuts the quietest middle note short", 5, 8, {}, {}, {}, {}};
  c.notes = {{0, 0, 8, 40.0},
             {1, 0, 8, 52.0, kTone, 16},
             {2, 0, 8, 55.0},
             {3, 0, 8, 60.0},
             {4, 4, 4, 76.0, kTone, 64}};
  for (int r = 0; r < 8; ++r) {
    c.must_sound.push_back({r, 40.0});
  }
  for (int r = 4; r < 8; ++r) {
    c.must_sound.push_back({r, 76.0});
  }
  c.must_sound.push_back({3, 52.0});
  c.tally = {{1, 1, 0, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}, {1, 1, 0, 0}};
  return c;
}

class FoldVoices : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldVoices, TheNotesThatMatterSound) {
  const FoldCase& c = GetParam();
  TrackerSong song = walked(c.channels, c.rows, c.notes);
  const std::vector<ChannelNotes> tally = import::fold_voices(song);
  for (const auto& [row, pitch] : c.must_sound) {
    EXPECT_TRUE(heard(song, row, pitch)) << "pitch " << pitch << " in row " << row;
  }
  const auto starts = started(song);
  for (const auto& n : c.must_not_start) {
    EXPECT_EQ(starts.count(n), 0u) << "pitch " << n.second << " started in row " << n.first;
  }
  ASSERT_EQ(tally.size(), c.tally.size());
  for (size_t ch = 0; ch < tally.size(); ++ch) {
    EXPECT_EQ(tally[ch].notes, c.tally[ch].notes) << "channel " << ch;
    EXPECT_EQ(tally[ch].kept, c.tally[ch].kept) << "channel " << ch;
    EXPECT_EQ(tally[ch].cut_short, c.tally[ch].cut_short) << "channel " << ch;
    EXPECT_EQ(tally[ch].dropped, c.tally[ch].dropped) << "channel " << ch;
  }
  for (const PlayedRow& row : song.rows) {
    EXPECT_TRUE(row.all.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(fold_voices, FoldVoices,
                         testing::Values(melody_over_chords(), drums_yield(),
                                         drums_in_a_free_voice(), overlapping_notes(),
                                         melody_cuts_a_middle_note()));

}  // namespace
