#pragma once
// Small writers of the module files other trackers save (a 31-sample MOD, an S3M, an XM),
// for the tests and benchmarks of `vxtool import`: a song is a few patterns of events and a
// few samples, written in each format's own layout.
//
// Notes are numbered as semitones from C of octave 0, with `kMiddleC` (60) the note that
// plays a sample at its base rate: period 428 in a MOD (C-2 in its own naming), note C-4 at
// the sample's C2 speed in an S3M, note C-4 at 8,363 Hz (relative note and finetune 0) in
// an XM.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace vxtest::tracker {

inline constexpr int kMiddleC = 60;

struct Event {
  int note = -1;       // -1: none
  int instrument = 0;  // 1-based; 0: none
  int volume = -1;     // S3M and XM volume column 0..64; -1: none
  int effect = 0;      // the format's own effect number (MOD/XM 0-15..., S3M 1 = A ...)
  int param = 0;
};

struct Sample {
  std::vector<int16_t> frames;  // signed; 8-bit samples use -128..127
  bool sixteen_bit = false;
  int loop_start = -1;  // -1: no loop
  int loop_end = 0;     // exclusive, in frames
  int volume = 64;
  int finetune = 0;       // MOD: -8..7 (eighths of a semitone); XM: -128..127 (1/128)
  int relative_note = 0;  // XM
  uint32_t c2spd = 8363;  // S3M
};

struct Song {
  int channels = 4;
  int rows = 64;  // rows per pattern (MOD and S3M have 64)
  int speed = 6;
  int tempo = 125;
  std::vector<int> orders;
  std::vector<std::vector<std::vector<Event>>> patterns;  // [pattern][row][channel]
  std::vector<Sample> samples;

  // An empty pattern of `rows` rows; returns its number.
  int add_pattern() {
    patterns.emplace_back(static_cast<size_t>(rows),
                          std::vector<Event>(static_cast<size_t>(channels)));
    return static_cast<int>(patterns.size()) - 1;
  }
  Event& at(int pattern, int row, int channel) {
    return patterns[static_cast<size_t>(pattern)][static_cast<size_t>(row)]
                   [static_cast<size_t>(channel)];
  }
};

// One cycle of a sine of `period` frames, `cycles` times, 8-bit (amplitude 100) or
// 16-bit (amplitude 25,600).
inline Sample sine_sample(int period, int cycles, bool sixteen_bit = false) {
  Sample s;
  s.sixteen_bit = sixteen_bit;
  const double amplitude = sixteen_bit ? 25600.0 : 100.0;
  for (int i = 0; i < period * cycles; ++i) {
    s.frames.push_back(
        static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * (i % period) / period))));
  }
  s.loop_start = 0;
  s.loop_end = period * cycles;
  return s;
}

namespace detail {

inline void put(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t width) {
  for (size_t i = 0; i < width && i < text.size(); ++i) {
    out[at + i] = static_cast<uint8_t>(text[i]);
  }
}
inline void le16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v);
  out[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void le32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  le16(out, at, v & 0xFFFF);
  le16(out, at + 2, v >> 16);
}
inline void be16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  out[at] = static_cast<uint8_t>(v >> 8);
  out[at + 1] = static_cast<uint8_t>(v);
}

}  // namespace detail

// A 31-sample MOD: tag "M.K." for four channels, "nCHN" for others. Notes become the
// periods of the tracker's table around 428 (C of octave 2 in its naming).
inline std::vector<uint8_t> write_mod(const Song& song) {
  using namespace detail;
  const size_t channels = static_cast<size_t>(song.channels);
  const size_t pattern_bytes = 64 * 4 * channels;
  std::vector<uint8_t> out(1084 + pattern_bytes * song.patterns.size(), 0);
  put(out, 0, "vx test song", 20);
  for (size_t i = 0; i < song.samples.size() && i < 31; ++i) {
    const Sample& s = song.samples[i];
    const size_t h = 20 + 30 * i;
    put(out, h, "sample " + std::to_string(i + 1), 22);
    be16(out, h + 22, static_cast<uint32_t>(s.frames.size() / 2));
    out[h + 24] = static_cast<uint8_t>(s.finetune & 0x0F);
    out[h + 25] = static_cast<uint8_t>(s.volume);
    if (s.loop_start >= 0) {
      be16(out, h + 26, static_cast<uint32_t>(s.loop_start / 2));
      be16(out, h + 28, static_cast<uint32_t>((s.loop_end - s.loop_start) / 2));
    } else {
      be16(out, h + 28, 1);
    }
  }
  out[950] = static_cast<uint8_t>(song.orders.size());
  out[951] = 127;
  for (size_t k = 0; k < song.orders.size(); ++k) {
    out[952 + k] = static_cast<uint8_t>(song.orders[k]);
  }
  put(out, 1080, channels == 4 ? "M.K." : std::to_string(channels) + "CHN", 4);
  for (size_t p = 0; p < song.patterns.size(); ++p) {
    for (size_t r = 0; r < 64; ++r) {
      for (size_t c = 0; c < channels; ++c) {
        const Event& e = song.patterns[p][r][c];
        const int period =
            e.note < 0
                ? 0
                : static_cast<int>(std::lround(428.0 * std::exp2((kMiddleC - e.note) / 12.0)));
        uint8_t* b = &out[1084 + pattern_bytes * p + 4 * (channels * r + c)];
        b[0] = static_cast<uint8_t>((e.instrument & 0xF0) | (period >> 8));
        b[1] = static_cast<uint8_t>(period);
        b[2] = static_cast<uint8_t>((e.instrument & 0x0F) << 4 | (e.effect & 0x0F));
        b[3] = static_cast<uint8_t>(e.param);
      }
    }
  }
  for (const Sample& s : song.samples) {
    for (int16_t f : s.frames) {
      out.push_back(static_cast<uint8_t>(f));
    }
  }
  return out;
}

// A Scream Tracker 3 module with signed 8-bit samples, channels on alternating sides.
inline std::vector<uint8_t> write_s3m(const Song& song) {
  using namespace detail;
  std::vector<int> orders = song.orders;
  if (orders.size() % 2 != 0) {
    orders.push_back(255);
  }
  const size_t instruments = song.samples.size();
  const size_t patterns = song.patterns.size();
  std::vector<uint8_t> out(0x60 + orders.size() + 2 * instruments + 2 * patterns, 0);
  put(out, 0, "vx test song", 28);
  out[0x1C] = 0x1A;
  out[0x1D] = 16;
  le16(out, 0x20, static_cast<uint32_t>(orders.size()));
  le16(out, 0x22, static_cast<uint32_t>(instruments));
  le16(out, 0x24, static_cast<uint32_t>(patterns));
  le16(out, 0x28, 0x1320);
  le16(out, 0x2A, 1);  // signed samples
  put(out, 0x2C, "SCRM", 4);
  out[0x30] = 64;
  out[0x31] = static_cast<uint8_t>(song.speed);
  out[0x32] = static_cast<uint8_t>(song.tempo);
  out[0x33] = 0x30;  // mono, master volume 48
  for (int c = 0; c < 32; ++c) {
    out[0x40 + static_cast<size_t>(c)] =
        c < song.channels ? static_cast<uint8_t>((c % 2) * 8 + c / 2) : 255;
  }
  for (size_t k = 0; k < orders.size(); ++k) {
    out[0x60 + k] = static_cast<uint8_t>(orders[k]);
  }
  const size_t instrument_pointers = 0x60 + orders.size();
  const size_t pattern_pointers = instrument_pointers + 2 * instruments;
  const auto align = [&out] { out.resize((out.size() + 15) / 16 * 16, 0); };
  std::vector<size_t> headers;
  for (size_t i = 0; i < instruments; ++i) {
    align();
    headers.push_back(out.size());
    le16(out, instrument_pointers + 2 * i, static_cast<uint32_t>(out.size() / 16));
    out.resize(out.size() + 0x50, 0);
  }
  for (size_t p = 0; p < patterns; ++p) {
    align();
    const size_t start = out.size();
    le16(out, pattern_pointers + 2 * p, static_cast<uint32_t>(start / 16));
    out.resize(start + 2, 0);
    for (size_t r = 0; r < 64; ++r) {
      for (size_t c = 0; c < static_cast<size_t>(song.channels); ++c) {
        const Event& e = song.patterns[p][r][c];
        uint8_t what = static_cast<uint8_t>(c);
        what |= (e.note >= 0 || e.instrument != 0) ? 0x20 : 0;
        what |= e.volume >= 0 ? 0x40 : 0;
        what |= e.effect != 0 ? 0x80 : 0;
        if (what == c) {
          continue;
        }
        out.push_back(what);
        if (what & 0x20) {
          // ST3 names the note that plays at the C2 speed C-4 (byte 40h).
          const int n = e.note - kMiddleC + 48;
          out.push_back(e.note < 0 ? 255 : static_cast<uint8_t>((n / 12) << 4 | (n % 12)));
          out.push_back(static_cast<uint8_t>(e.instrument));
        }
        if (what & 0x40) {
          out.push_back(static_cast<uint8_t>(e.volume));
        }
        if (what & 0x80) {
          out.push_back(static_cast<uint8_t>(e.effect));
          out.push_back(static_cast<uint8_t>(e.param));
        }
      }
      out.push_back(0);
    }
    le16(out, start, static_cast<uint32_t>(out.size() - start));
  }
  for (size_t i = 0; i < instruments; ++i) {
    const Sample& s = song.samples[i];
    align();
    const size_t data = out.size() / 16;
    const size_t h = headers[i];
    out[h] = 1;
    out[h + 0x0D] = static_cast<uint8_t>(data >> 16);
    le16(out, h + 0x0E, static_cast<uint32_t>(data & 0xFFFF));
    le32(out, h + 0x10, static_cast<uint32_t>(s.frames.size()));
    le32(out, h + 0x14, static_cast<uint32_t>(std::max(s.loop_start, 0)));
    le32(out, h + 0x18, static_cast<uint32_t>(s.loop_start >= 0 ? s.loop_end : 0));
    out[h + 0x1C] = static_cast<uint8_t>(s.volume);
    out[h + 0x1F] = static_cast<uint8_t>((s.loop_start >= 0 ? 1 : 0) | (s.sixteen_bit ? 4 : 0));
    le32(out, h + 0x20, s.c2spd);
    put(out, h + 0x30, "sample " + std::to_string(i + 1), 28);
    put(out, h + 0x4C, "SCRS", 4);
    for (int16_t f : s.frames) {
      if (s.sixteen_bit) {
        out.push_back(static_cast<uint8_t>(f));
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(f) >> 8));
      } else {
        out.push_back(static_cast<uint8_t>(f));
      }
    }
  }
  return out;
}

// A Fast Tracker 2 module with linear frequencies: one instrument per sample, every key
// mapped to it; patterns unpacked (five bytes an event). XM effect numbers are the MOD's
// (0-F), then G = 16 and on.
inline std::vector<uint8_t> write_xm(const Song& song) {
  using namespace detail;
  std::vector<uint8_t> out(336, 0);
  put(out, 0, "Extended Module: ", 17);
  put(out, 17, "vx test song", 20);
  out[37] = 0x1A;
  put(out, 38, "vx test writer", 20);
  le16(out, 58, 0x0104);
  le32(out, 60, 276);
  le16(out, 64, static_cast<uint32_t>(song.orders.size()));
  le16(out, 68, static_cast<uint32_t>(song.channels));
  le16(out, 70, static_cast<uint32_t>(song.patterns.size()));
  le16(out, 72, static_cast<uint32_t>(song.samples.size()));
  le16(out, 74, 1);  // linear frequencies
  le16(out, 76, static_cast<uint32_t>(song.speed));
  le16(out, 78, static_cast<uint32_t>(song.tempo));
  for (size_t k = 0; k < song.orders.size(); ++k) {
    out[80 + k] = static_cast<uint8_t>(song.orders[k]);
  }
  for (const auto& pattern : song.patterns) {
    const size_t start = out.size();
    const size_t rows = pattern.size();
    out.resize(start + 9 + rows * static_cast<size_t>(song.channels) * 5, 0);
    le32(out, start, 9);
    le16(out, start + 5, static_cast<uint32_t>(rows));
    le16(out, start + 7, static_cast<uint32_t>(rows * static_cast<size_t>(song.channels) * 5));
    size_t at = start + 9;
    for (const auto& row : pattern) {
      for (const Event& e : row) {
        // FT2 names the note that plays at 8,363 Hz C-4 (note 49).
        out[at] = e.note < 0 ? 0 : static_cast<uint8_t>(e.note - kMiddleC + 49);
        out[at + 1] = static_cast<uint8_t>(e.instrument);
        out[at + 2] = e.volume < 0 ? 0 : static_cast<uint8_t>(0x10 + e.volume);
        out[at + 3] = static_cast<uint8_t>(e.effect);
        out[at + 4] = static_cast<uint8_t>(e.param);
        at += 5;
      }
    }
  }
  for (size_t i = 0; i < song.samples.size(); ++i) {
    const Sample& s = song.samples[i];
    const size_t start = out.size();
    out.resize(start + 263 + 40, 0);
    le32(out, start, 263);
    put(out, start + 4, "instrument " + std::to_string(i + 1), 22);
    le16(out, start + 27, 1);
    le32(out, start + 29, 40);
    const size_t h = start + 263;
    const uint32_t width = s.sixteen_bit ? 2 : 1;
    le32(out, h, static_cast<uint32_t>(s.frames.size()) * width);
    if (s.loop_start >= 0) {
      le32(out, h + 4, static_cast<uint32_t>(s.loop_start) * width);
      le32(out, h + 8, static_cast<uint32_t>(s.loop_end - s.loop_start) * width);
    }
    out[h + 12] = static_cast<uint8_t>(s.volume);
    out[h + 13] = static_cast<uint8_t>(static_cast<int8_t>(s.finetune));
    out[h + 14] = static_cast<uint8_t>((s.loop_start >= 0 ? 1 : 0) | (s.sixteen_bit ? 16 : 0));
    out[h + 15] = 128;
    out[h + 16] = static_cast<uint8_t>(static_cast<int8_t>(s.relative_note));
    put(out, h + 18, "sample " + std::to_string(i + 1), 22);
    int previous = 0;
    for (int16_t f : s.frames) {
      const int delta = f - previous;
      previous = f;
      out.push_back(static_cast<uint8_t>(delta));
      if (s.sixteen_bit) {
        out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(delta) >> 8));
      }
    }
  }
  return out;
}

}  // namespace vxtest::tracker
