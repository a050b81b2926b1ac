#pragma once
// The sequencer: walks the order list and the patterns and sets the voices. It runs inside
// the timer interrupt, once every `samples per tick` output samples. Every row lasts five
// ticks: the row tick reads the row's four entries (note, instrument, volume, effect),
// the four effect ticks run the volume slide, the portamentos and the arpeggio. End, step
// and volume of a voice are staged and reach the mixer only by a commit; sample, position
// and loop are written directly.

#include <array>
#include <cstdint>

#include "music/driver/mixer.h"
#include "music/driver/module.h"
#include "platform/real_memory.h"

namespace music::driver {

inline constexpr uint16_t kTicksPerRow = 5;
inline constexpr uint16_t kDefaultRateHz = 8000;  // the rate until set_rate
inline constexpr uint8_t kDefaultMasterVolume = 64;
inline constexpr uint16_t kDefaultTickUnits = 20;  // the default tick is 20 x k samples
// Periods below this stand still: their frequency would not fit 16 bits.
inline constexpr uint16_t kLowestPeriod = 551;

// The driver's timing unit for a rate: k = floor(rate / 790).
constexpr uint8_t tick_unit(uint16_t rate_hz) {
  return static_cast<uint8_t>(rate_hz / 790);
}
// The tick length an A with parameter p gives: floor(p x k / 5) samples. 0 counts 65,536:
// the countdown is decremented before it is tested.
constexpr uint16_t tempo_samples_per_tick(uint8_t parameter, uint8_t k) {
  return static_cast<uint16_t>(parameter * k / 5);
}

// Periods by note byte (octave x 16 + semitone); semitone slots 12-15 and octaves 5-7
// hold 0. Each octave halves the one before, the remainder dropped.
constexpr std::array<uint16_t, 128> make_period_table() {
  constexpr std::array<uint16_t, 12> kOctave0 = {17080, 16012, 15184, 14236, 13664, 12808,
                                                 12008, 11388, 10676, 10248, 9608,  9108};
  std::array<uint16_t, 128> table{};
  for (size_t semitone = 0; semitone < 12; ++semitone) {
    uint16_t period = kOctave0[semitone];
    for (size_t octave = 0; octave < 5; ++octave) {
      table[octave * 16 + semitone] = period;
      period = static_cast<uint16_t>(period / 2);
    }
  }
  return table;
}
inline constexpr std::array<uint16_t, 128> kPeriodTable = make_period_table();

// The period of a note byte; bytes outside the table (80h and up) give period 0.
constexpr uint16_t period_of(uint32_t note_index) {
  return note_index < kPeriodTable.size() ? kPeriodTable[note_index] : 0;
}

struct Step {
  uint16_t integer = 0;
  uint16_t fraction = 0;  // 1/65,536
  bool operator==(const Step&) const = default;
};

// The step that plays a period at the output rate: f = 36,072,500 / P Hz, as 16.16 f / R.
// Periods below 551 (whose f would not fit 16 bits) stand still. A rate of 0 (a
// configuration that never set one) stands still too instead of dividing by zero.
Step period_to_step(uint16_t period, uint16_t rate_hz);
// f / R as 16.16; step 0 for a rate of 0.
Step frequency_to_step(uint16_t frequency_hz, uint16_t rate_hz);

struct VoiceStaging {
  uint16_t end = 0;
  Step step;
  uint8_t volume = 0;
};

struct ChannelState {
  uint8_t tick_effect = 0;  // 0, or 4 (D), 5 (E), 6 (F), 10 (J) for this row's effect ticks
  uint8_t tick_parameter = 0;
  uint16_t period = 0;
  uint8_t note = 0;  // the last note byte: the base of the arpeggio
  bool dirty = false;
};

struct SequencerState {
  uint16_t order_index = 0;
  uint16_t row = 0;  // byte offset of the row in its pattern: row number x 16
  uint16_t ticks_left = 1;
  uint16_t samples_to_tick = 1;
  uint16_t samples_per_tick = 200;
  uint16_t default_samples_per_tick = 200;
  uint8_t k = 10;  // floor(rate / 790)
  uint16_t play_count = 0;
  bool tempo_set = false;
};

// What the sequencer meets that the module's header does not allow, and each instrument as
// load_module takes it (InstrumentObserver), for a tool that plays a module to tell it
// (`vxtool check`). Called on the thread that runs the sequencer; the reader has none.
class SequencerObserver : public InstrumentObserver {
 public:
  // The order list's entry `order_index` names `pattern`, but the module has `patterns`: the
  // row is read from behind the patterns. Told at every row read from it.
  virtual void order_out_of_range(uint16_t /*order_index*/, uint8_t /*pattern*/,
                                  uint8_t /*patterns*/) {}
  // A note byte outside octaves 0-4 and semitones 0-11 (the period table's holes), which stands
  // the voice still: pattern, row number (0-63), channel (0-3).
  virtual void note_out_of_range(uint8_t /*pattern*/, uint16_t /*row*/, int /*channel*/,
                                 uint8_t /*note*/) {}
};

class Sequencer {
 public:
  Sequencer(const platform::RealMemory& memory, Voices& voices,
            SequencerObserver* observer = nullptr);

  // Resets the position and the voices and builds the instrument table.
  void load_module(uint16_t module_segment, uint16_t play_count);
  // The rate for steps, k and both tick lengths.
  void set_rate(uint16_t rate_hz);
  void set_master_volume(uint8_t volume) { master_volume_ = volume; }
  // One sample on channel 0..3, as Driver::play_sample asks.
  void play_sample(uint8_t channel, uint16_t segment, uint16_t offset, uint16_t length,
                   uint16_t frequency_hz);

  // One output sample has gone out: counts it down and runs the tick when one is due.
  // Returns true when the song's play count ran out, so playback must stop.
  bool count_sample() {
    if (--state_.samples_to_tick != 0) {
      return false;
    }
    return tick();
  }
  // `count` samples that end before the next tick is due.
  void pass_samples(uint16_t count) {
    state_.samples_to_tick = static_cast<uint16_t>(state_.samples_to_tick - count);
  }
  // Runs one tick. Returns true when the play count ran out.
  bool tick();

  const SequencerState& state() const { return state_; }
  const std::array<ChannelState, kVoiceCount>& channels() const { return channels_; }
  const std::array<VoiceStaging, kVoiceCount>& staging() const { return staging_; }
  const InstrumentTable& instruments() const { return instruments_; }
  uint16_t rate_hz() const { return rate_hz_; }
  uint8_t master_volume() const { return master_volume_; }

 private:
  bool process_row();
  void process_entry(int channel, uint32_t entry);
  void tell_out_of_range(uint8_t pattern, uint32_t row);
  void effect_tick();
  bool advance_row();
  void commit(int channel);

  const platform::RealMemory& memory_;
  Voices& voices_;
  SequencerObserver* observer_;
  ModuleImage module_;
  InstrumentTable instruments_{};
  SequencerState state_;
  std::array<ChannelState, kVoiceCount> channels_{};
  std::array<VoiceStaging, kVoiceCount> staging_{};
  uint16_t rate_hz_ = kDefaultRateHz;
  uint8_t master_volume_ = kDefaultMasterVolume;
};

}  // namespace music::driver
