#include "music/driver/sequencer.h"

namespace music::driver {
namespace {

constexpr uint32_t kPeriodClock = 36072500;
constexpr uint16_t kLastRow = (kRowsPerPattern - 1) * kRowBytes;
constexpr uint16_t kRowsEnd = kRowsPerPattern * kRowBytes;

}  // namespace

Step frequency_to_step(uint16_t frequency_hz, uint16_t rate_hz) {
  if (rate_hz == 0) {
    return {};
  }
  const uint32_t f = frequency_hz;
  return {static_cast<uint16_t>(f / rate_hz),
          static_cast<uint16_t>(((f % rate_hz) << 16) / rate_hz)};
}

Step period_to_step(uint16_t period, uint16_t rate_hz) {
  if (period < kLowestPeriod) {
    return {};
  }
  return frequency_to_step(static_cast<uint16_t>(kPeriodClock / period), rate_hz);
}

Sequencer::Sequencer(const platform::RealMemory& memory, Voices& voices,
                     SequencerObserver* observer)
    : memory_(memory), voices_(voices), observer_(observer), module_(memory, 0) {}

void Sequencer::load_module(uint16_t module_segment, uint16_t play_count) {
  module_ = ModuleImage(memory_, module_segment);
  state_.play_count = play_count;
  state_.order_index = 0;
  state_.row = 0;
  state_.ticks_left = 1;
  state_.samples_to_tick = 1;  // the first sample after a start reads row 0
  state_.samples_per_tick = state_.default_samples_per_tick;
  instruments_ = {};
  // A cleared voice has no sample and no loop: it stays silent until an instrument.
  voices_ = {};
  for (VoiceStaging& s : staging_) {
    s.volume = 0;
  }
  instruments_ = build_instrument_table(module_, observer_);
}

void Sequencer::set_rate(uint16_t rate_hz) {
  rate_hz_ = rate_hz;
  state_.k = tick_unit(rate_hz);
  state_.default_samples_per_tick = static_cast<uint16_t>(kDefaultTickUnits * state_.k);
  state_.samples_per_tick = state_.default_samples_per_tick;
}

void Sequencer::play_sample(uint8_t channel, uint16_t segment, uint16_t offset, uint16_t length,
                            uint16_t frequency_hz) {
  if (channel >= kVoiceCount) {
    return;  // there are four channels; others name no voice
  }
  Voice& v = voices_[channel];
  v.sample = segment;
  v.position = offset;
  v.loop_end = kNoLoop;
  VoiceStaging& s = staging_[channel];
  s.end = static_cast<uint16_t>(offset + length);
  s.step = frequency_to_step(frequency_hz, rate_hz_);
}

bool Sequencer::tick() {
  if (--state_.ticks_left != 0) {
    state_.samples_to_tick = state_.samples_per_tick;
    effect_tick();
    return false;
  }
  return process_row();
}

void Sequencer::commit(int channel) {
  Voice& v = voices_[static_cast<size_t>(channel)];
  const VoiceStaging& s = staging_[static_cast<size_t>(channel)];
  v.end = s.end;
  v.step_integer = s.step.integer;
  v.step_fraction = s.step.fraction;
  // A master volume above 64 can stage louder volumes than the table has rows for.
  v.volume = s.volume > kMaxVolume ? kMaxVolume : s.volume;
}

bool Sequencer::process_row() {
  for (ChannelState& c : channels_) {
    c.tick_effect = 0;
  }
  state_.ticks_left = kTicksPerRow;
  const uint8_t pattern = module_.byte(kOrderListOffset + state_.order_index);
  const uint32_t row = kPatternsOffset + kPatternBytes * pattern + state_.row;
  if (observer_ != nullptr) {
    tell_out_of_range(pattern, row);
  }
  for (int channel = 0; channel < kVoiceCount; ++channel) {
    process_entry(channel, row + 4 * static_cast<uint32_t>(channel));
  }
  for (int channel = 0; channel < kVoiceCount; ++channel) {
    commit(channel);
  }
  state_.tempo_set = false;
  state_.samples_to_tick = state_.samples_per_tick;
  return advance_row();
}

void Sequencer::tell_out_of_range(uint8_t pattern, uint32_t row) {
  const uint8_t patterns = module_.byte(kPatternCountOffset);
  if (pattern >= patterns) {
    observer_->order_out_of_range(state_.order_index, pattern, patterns);
  }
  for (int channel = 0; channel < kVoiceCount; ++channel) {
    const uint8_t note = module_.byte(row + kEntryBytes * static_cast<uint32_t>(channel));
    if (note != kNoNote && ((note >> 4) >= kNoteOctaves || (note & 0x0F) >= kSemitones)) {
      observer_->note_out_of_range(pattern, static_cast<uint16_t>(state_.row / kRowBytes), channel,
                                   note);
    }
  }
}

void Sequencer::process_entry(int channel, uint32_t entry) {
  ChannelState& c = channels_[static_cast<size_t>(channel)];
  VoiceStaging& s = staging_[static_cast<size_t>(channel)];
  Voice& v = voices_[static_cast<size_t>(channel)];
  const uint8_t b0 = module_.byte(entry);
  const uint8_t b1 = module_.byte(entry + 1);
  const uint8_t b2 = module_.byte(entry + 2);
  const uint8_t b3 = module_.byte(entry + 3);

  // Note and instrument.
  bool keep_volume = false;
  const uint8_t instrument = b1 >> 3;
  const uint8_t volume_instrument = instrument != 0 ? instrument : 1;
  if (b0 == kNoNote) {
    keep_volume = true;
  } else {
    c.note = b0;
    c.period = period_of(b0);  // 80h-FEh: period 0, the voice stands still
    s.step = period_to_step(c.period, rate_hz_);
    if (b1 == kKeepVolumeByte1) {
      keep_volume = true;
    }
    v.position = 0;  // the note restarts the sample, the channel's current one without i
    if (instrument != 0) {
      const Instrument& entry_i = instruments_[instrument];
      v.sample = entry_i.sample;
      v.loop_start = entry_i.loop_start;
      v.loop_end = entry_i.loop_end;
      s.end = entry_i.loop_end != kNoLoop ? entry_i.loop_end : entry_i.length;
    }
  }

  // Volume.
  const uint32_t volume = (b1 & 7u) + 8u * (b2 >> 4);
  if (volume <= kMaxVolume) {
    s.volume = static_cast<uint8_t>(volume * master_volume_ / 64);
  } else if (!keep_volume) {
    s.volume = static_cast<uint8_t>(instruments_[volume_instrument].volume * master_volume_ / 64);
  }

  // Effect.
  const uint8_t effect = b2 & 0x0F;
  switch (effect) {
    case kEffectTempo:
      if (!state_.tempo_set) {
        state_.tempo_set = true;
        state_.samples_per_tick = tempo_samples_per_tick(b3, state_.k);
      }
      break;
    case kEffectPositionJump:
      state_.order_index = static_cast<uint16_t>(b3 - 1);
      state_.row = kLastRow;
      break;
    case kEffectPatternBreak:
      state_.row = kLastRow;
      break;
    case kEffectVolumeSlide:
    case kEffectPortamentoDown:
    case kEffectPortamentoUp:
    case kEffectArpeggio:
      c.tick_effect = effect;
      c.tick_parameter = b3;
      break;
    default:
      break;
  }
}

bool Sequencer::advance_row() {
  state_.row = static_cast<uint16_t>(state_.row + kRowBytes);
  if (state_.row != kRowsEnd) {
    return false;
  }
  state_.row = 0;
  state_.order_index = static_cast<uint16_t>(state_.order_index + 1);
  // An order index past the list (no 99 met) ends the song as a 99 does.
  if (!order_ends(module_, state_.order_index)) {
    return false;
  }
  bool stop = false;
  if (state_.play_count != 0) {
    --state_.play_count;
    stop = state_.play_count == 0;
  }
  state_.order_index = 0;
  return stop;
}

void Sequencer::effect_tick() {
  for (int channel = 0; channel < kVoiceCount; ++channel) {
    ChannelState& c = channels_[static_cast<size_t>(channel)];
    if (c.tick_effect == 0) {
      continue;
    }
    VoiceStaging& s = staging_[static_cast<size_t>(channel)];
    const uint8_t p = c.tick_parameter;
    c.dirty = true;
    switch (c.tick_effect) {
      case kEffectVolumeSlide:
        if ((p & 0x0F) != 0) {
          const int down = s.volume - (p & 0x0F);
          s.volume = static_cast<uint8_t>(down < 0 ? 0 : down);
        } else {
          const int up = s.volume + (p >> 4);
          s.volume = static_cast<uint8_t>(up > kMaxVolume ? kMaxVolume : up);
        }
        break;
      case kEffectPortamentoUp:
        c.period = static_cast<uint16_t>(c.period - 10 * p);
        s.step = period_to_step(c.period, rate_hz_);
        break;
      case kEffectPortamentoDown:
        c.period = static_cast<uint16_t>(c.period + 10 * p);
        s.step = period_to_step(c.period, rate_hz_);
        break;
      case kEffectArpeggio: {
        const uint16_t phase = state_.ticks_left / 3;
        const uint32_t offset = phase == 2 ? 0 : phase == 1 ? (p >> 4) : (p & 0x0F);
        uint32_t semitone = (c.note & 0x0Fu) + offset;
        uint32_t octave = c.note >> 4;
        if (semitone >= 12) {
          semitone -= 12;
          octave += 1;
        }
        s.step = period_to_step(period_of(octave * 16 + semitone), rate_hz_);
        break;
      }
      default:
        break;
    }
  }
  for (int channel = 0; channel < kVoiceCount; ++channel) {
    ChannelState& c = channels_[static_cast<size_t>(channel)];
    if (c.dirty) {
      commit(channel);
      c.dirty = false;
    }
  }
}

}  // namespace music::driver
