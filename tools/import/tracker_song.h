#pragma once
// A module of another tracker, as libxmp loads it: its format, channels and samples from
// the module description, and one pass of its song as libxmp's player walks it, row by row:
// how long each row lasts, and on each chosen channel which note starts and how pitch and
// volume stand at the row's first and last tick. libxmp knows the formats and their
// effects (speed, tempo, jumps, breaks, loops, delays, slides, envelopes); nothing of a
// format is read here by hand.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace import {

// The pitch of a sample's base note (C of octave 5 in libxmp's numbering), in semitones.
inline constexpr double kBasePitch = 60;
// The longest pass walked; a song that runs on longer is cut there.
inline constexpr double kLongestPassSeconds = 3600;
inline constexpr int kMaxChosenChannels = 4;

struct TrackerSample {
  std::string name;
  std::vector<float> frames;  // mono, -1..1
  int loop_start = -1;        // -1: no loop; a ping-pong loop is unrolled into a forward one
  int loop_end = 0;           // exclusive
  bool sixteen_bit = false;
};

// One channel during one played row.
struct RowChannel {
  bool trigger = false;    // a note starts the sample from its beginning
  int sample = -1;         // the sample sounding (index into TrackerSong::samples), -1 none
  double pitch_start = 0;  // semitones; kBasePitch plays the sample at base_hz
  double pitch_end = 0;
  int volume_start = 0;  // 0..64
  int volume_end = 0;
  bool pitch_slide = false;  // a portamento of some kind moves the pitch in this row
  uint8_t arpeggio = 0;      // the arpeggio's two offsets (x, y), 0 for none
  // Effects of the row that do not survive, as lost_effect() packs them; 0 for none.
  std::array<uint32_t, 2> lost{};
};

// An effect that does not survive, packed as the row keeps it, and its name for a warning.
uint32_t lost_effect(uint8_t type, uint8_t parameter);
std::string lost_effect_name(uint32_t packed);

struct PlayedRow {
  int position = 0;
  int pattern = 0;
  int row = 0;
  double seconds = 0;
  // The driver's four voices, as picking or folding fills them.
  std::array<RowChannel, kMaxChosenChannels> channels{};
  // Every channel of the module, as walked; emptied once the voices are filled.
  std::vector<RowChannel> all;
};

struct TrackerSong {
  std::string title;
  std::vector<TrackerSample> samples;
  double base_hz = 8363;  // bytes a second a sample plays at kBasePitch
  std::vector<PlayedRow> rows;
  double seconds = 0;  // one pass
  bool cut = false;    // the pass ran past its longest, or past what is kept of its rows
  // Effects on the four voices that do not survive, by name, with their counts.
  std::map<std::string, int> dropped;
};

// The voices filled from the walked channels: voice k plays channel chosen[k] (0-based; at
// most four), a missing channel leaves its voice silent; counts the lost effects.
void pick_channels(TrackerSong& song, const std::vector<int>& chosen);
// Counts the lost effects of the four voices into `song.dropped`.
void count_lost_effects(TrackerSong& song);

class TrackerModule {
 public:
  // The module, or nothing with `error` set to libxmp's reason.
  static std::unique_ptr<TrackerModule> load(const std::vector<uint8_t>& bytes, std::string* error);
  ~TrackerModule();
  TrackerModule(const TrackerModule&) = delete;
  TrackerModule& operator=(const TrackerModule&) = delete;

  // "a MOD module", "an XM module", ...; "a module (TYPE)" for formats named otherwise.
  std::string format_name() const;
  // libxmp's own name of the format, as it stands in the file (bytes to escape on output).
  std::string type() const;
  int channels() const;
  // The channels (0-based) with a note anywhere in the patterns the order list plays.
  std::vector<int> channels_with_notes() const;

  // The songs the module holds (libxmp's sequences: parts of the order list that no jump
  // joins), at least one, and the length of each as libxmp measures it.
  int subsongs() const;
  double subsong_seconds(int subsong) const;

  // Walks one pass of subsong `subsong` (0-based, below subsongs(); at most `longest_seconds`
  // of it), recording every channel in each row's `all`; the voices are left for
  // pick_channels or fold_voices to fill.
  TrackerSong play(double longest_seconds = kLongestPassSeconds, int subsong = 0);

 private:
  explicit TrackerModule(void* context);
  void* context_;  // libxmp's xmp_context
};

}  // namespace import
