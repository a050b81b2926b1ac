// `vxtool import-mod IN.mod -o SAXOPHO.STM`: a four-channel tracker module (31 samples,
// tag "M.K." and its kin) converted to the module format the reader's driver plays: notes,
// samples and loops, and the effects the driver has (arpeggio, slides, volume slide,
// position jump, pattern break, set volume, speed); every other effect is dropped and
// listed in one warning.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli.h"
#include "verbs.h"

namespace vxtool {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kModSamples = 31;
constexpr size_t kModHeader = 1084;
constexpr size_t kModPatternBytes = 64 * 4 * 4;
constexpr size_t kStmHeader = 0x490;
constexpr size_t kStmPatternBytes = 0x400;
constexpr size_t kStmOrders = 0x410;
constexpr uint8_t kSongEnd = 99;
constexpr size_t kMaxPatterns = 63;        // pattern numbers stay below the end marker
constexpr size_t kMaxModule = 4 * 0xFFF0;  // what the reader reads of the module
constexpr size_t kMaxSample = 0xFFF0;
constexpr int kNoVolume = 65;
constexpr double kRowsPerSecondUnit = 790.0;  // an A parameter p makes a row p / 790 s long

// Driver effect numbers.
constexpr uint8_t kTempo = 1, kJump = 2, kBreak = 3, kVolumeSlide = 4, kSlideDown = 5, kSlideUp = 6,
                  kArpeggio = 10;

const char* const kModEffectNames[16] = {"0 arpeggio",
                                         "1 slide up",
                                         "2 slide down",
                                         "3 tone portamento",
                                         "4 vibrato",
                                         "5 tone portamento + volume slide",
                                         "6 vibrato + volume slide",
                                         "7 tremolo",
                                         "8 panning",
                                         "9 sample offset",
                                         "A volume slide",
                                         "B position jump",
                                         "C set volume",
                                         "D pattern break",
                                         "E extended effects",
                                         "F speed"};

size_t be16(const Bytes& b, size_t at) {
  return static_cast<size_t>(b[at] << 8 | b[at + 1]);
}

void put16(Bytes& b, size_t at, size_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The note byte for an Amiga period: semitones above C of octave 0 (period 1712), octave
// and semitone as the driver's table has them (note 20h, C of octave 2, is period 428).
uint8_t note_for_period(size_t period) {
  const long n = std::lround(12.0 * std::log2(1712.0 / static_cast<double>(period)));
  const long clamped = std::clamp(n, 0L, 59L);
  return static_cast<uint8_t>((clamped / 12) << 4 | (clamped % 12));
}

// The A parameter for a MOD speed (ticks a row) and tempo (BPM): the same row length.
int tempo_parameter(int speed, int bpm) {
  return static_cast<int>(std::lround(kRowsPerSecondUnit * speed * 2.5 / bpm));
}

struct Cell {
  uint8_t note = 0xFF;
  uint8_t instrument = 0;
  int volume = kNoVolume;
  uint8_t effect = 0;
  uint8_t parameter = 0;
};

void put_cell(Bytes& out, size_t at, const Cell& c) {
  out[at] = c.note;
  out[at + 1] = static_cast<uint8_t>(c.instrument << 3 | (c.volume & 7));
  out[at + 2] = static_cast<uint8_t>((c.volume >> 3) << 4 | c.effect);
  out[at + 3] = c.parameter;
}

}  // namespace

int verb_import_mod(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o"}, {}, &error);
  if (!parsed || parsed->positional.size() != 1 || !parsed->has("-o")) {
    return usage_error("import-mod", parsed ? "give one module and -o SAXOPHO.STM" : error);
  }
  const std::string& in = parsed->positional[0];
  const auto mod = read_input_file(in, &error);
  if (!mod) {
    return failure("import-mod", error);
  }
  const auto fail = [&in](const std::string& why) {
    return failure("import-mod", in + ": " + why);
  };
  if (mod->size() < kModHeader) {
    return fail("too short for a 31-sample module");
  }
  const std::string tag(mod->begin() + 1080, mod->begin() + 1084);
  if (tag != "M.K." && tag != "M!K!" && tag != "4CHN" && tag != "FLT4") {
    return fail("tag '" + tag + "': not a four-channel 31-sample module (M.K., M!K!, 4CHN, FLT4)");
  }
  const size_t song_length = (*mod)[950];
  if (song_length == 0 || song_length > 128) {
    return fail("song length " + std::to_string(song_length) + " is not 1 to 128");
  }
  size_t patterns = 0;
  for (size_t k = 0; k < 128; ++k) {
    patterns = std::max<size_t>(patterns, (*mod)[952 + k] + 1u);
  }
  if (patterns > kMaxPatterns) {
    return fail(std::to_string(patterns) + " patterns; the driver's modules hold at most " +
                std::to_string(kMaxPatterns));
  }
  if (kModHeader + patterns * kModPatternBytes > mod->size()) {
    return fail("its " + std::to_string(patterns) + " patterns run past the end of the file");
  }

  Bytes out(kStmHeader + kStmPatternBytes * patterns, 0);
  std::copy(mod->begin(), mod->begin() + 20, out.begin());
  const std::string stm_tag = "!Scream!";
  std::copy(stm_tag.begin(), stm_tag.end(), out.begin() + 0x14);
  out[0x1C] = 0x1A;
  out[0x1D] = 2;
  out[0x1E] = 2;
  out[0x1F] = 21;
  out[0x20] = 0x60;
  out[0x21] = static_cast<uint8_t>(patterns);
  out[0x22] = 64;
  std::fill(out.begin() + kStmOrders, out.begin() + kStmHeader, kSongEnd);
  for (size_t k = 0; k < song_length; ++k) {
    out[kStmOrders + k] = (*mod)[952 + k];
  }
  if (song_length == 128) {
    out[kStmOrders + 127] = kSongEnd;  // the list needs its end
    std::fprintf(stderr, "vxtool import-mod: warning: the 128th order position is dropped\n");
  }

  // Samples: lengths and loops in words in the MOD, bytes here.
  std::vector<size_t> lengths(kModSamples);
  std::vector<int> default_volume(kModSamples + 1, 64);
  size_t sample_data = kModHeader + patterns * kModPatternBytes;
  std::vector<size_t> sample_at(kModSamples);
  std::vector<std::string> shortened;
  for (size_t i = 0; i < kModSamples; ++i) {
    const size_t h = 20 + 30 * i;
    const size_t length = 2 * be16(*mod, h + 22);
    const size_t loop_start = 2 * be16(*mod, h + 26);
    const size_t loop_length = 2 * be16(*mod, h + 28);
    sample_at[i] = sample_data;
    sample_data += length;
    lengths[i] =
        std::min({length, kMaxSample, mod->size() > sample_at[i] ? mod->size() - sample_at[i] : 0});
    if (lengths[i] < length) {
      shortened.push_back(std::to_string(i + 1));
    }
    const size_t r = 0x30 + 0x20 * i;
    std::copy(mod->begin() + static_cast<std::ptrdiff_t>(h),
              mod->begin() + static_cast<std::ptrdiff_t>(h + 12),
              out.begin() + static_cast<std::ptrdiff_t>(r));
    put16(out, r + 0x10, lengths[i]);
    const bool loops = loop_length > 2 && loop_start < lengths[i];
    put16(out, r + 0x12, loops ? loop_start : 0);
    put16(out, r + 0x14, loops ? std::min(loop_start + loop_length, lengths[i]) : 0xFFFF);
    default_volume[i + 1] = std::min<int>((*mod)[h + 25], 64);
    out[r + 0x16] = static_cast<uint8_t>(default_volume[i + 1]);
    put16(out, r + 0x18, 8448);
  }

  std::map<int, size_t> dropped;
  int speed = 6;
  int bpm = 125;
  for (size_t p = 0; p < patterns; ++p) {
    for (size_t row = 0; row < 64; ++row) {
      for (size_t ch = 0; ch < 4; ++ch) {
        const size_t at = kModHeader + kModPatternBytes * p + 16 * row + 4 * ch;
        const uint8_t* e = &(*mod)[at];
        const int sample = (e[0] & 0xF0) | e[2] >> 4;
        const size_t period = static_cast<size_t>((e[0] & 0x0F) << 8 | e[1]);
        const int effect = e[2] & 0x0F;
        const uint8_t param = e[3];
        Cell c;
        if (period != 0) {
          c.note = note_for_period(period);
          c.instrument = static_cast<uint8_t>(sample <= 31 ? sample : 0);
          if (sample == 0) {
            c.volume = 1 + 8 * 8;  // no instrument: byte 1 = 01h keeps the volume
          }
        } else if (sample != 0 && sample <= 31) {
          c.volume = default_volume[static_cast<size_t>(sample)];  // MOD resets the volume
        }
        switch (effect) {
          case 0x0:
            if (param != 0) {
              c.effect = kArpeggio;
              c.parameter = param;
            }
            break;
          case 0x1:
            c.effect = kSlideUp;
            c.parameter = param;
            break;
          case 0x2:
            c.effect = kSlideDown;
            c.parameter = param;
            break;
          case 0xA:
            c.effect = kVolumeSlide;
            c.parameter = param;
            break;
          case 0xB:
            c.effect = kJump;
            c.parameter = param;
            break;
          case 0xC:
            c.volume = std::min<int>(param, 64);
            break;
          case 0xD:
            c.effect = kBreak;  // always to row 0 of the next position
            if (param != 0) {
              ++dropped[0x10];
            }
            break;
          case 0xF:
            if (param == 0) {
              break;
            }
            (param < 32 ? speed : bpm) = param;
            c.effect = kTempo;
            c.parameter = static_cast<uint8_t>(std::clamp(tempo_parameter(speed, bpm), 1, 255));
            break;
          default:
            if (effect != 0 || param != 0) {
              ++dropped[effect];
            }
            break;
        }
        put_cell(out, kStmHeader + kStmPatternBytes * p + 16 * row + 4 * ch, c);
      }
    }
  }
  // The driver starts at its own pace; MOD players at speed 6, 125 BPM. The first row played
  // gets that pace on a channel without an effect, unless it sets one itself.
  const size_t first = kStmHeader + kStmPatternBytes * (*mod)[952];
  bool has_tempo = false;
  for (size_t ch = 0; ch < 4; ++ch) {
    has_tempo |= (out[first + 4 * ch + 2] & 0x0F) == kTempo;
  }
  for (size_t ch = 0; ch < 4 && !has_tempo; ++ch) {
    if ((out[first + 4 * ch + 2] & 0x0F) == 0) {
      out[first + 4 * ch + 2] = static_cast<uint8_t>((out[first + 4 * ch + 2] & 0xF0) | kTempo);
      out[first + 4 * ch + 3] = static_cast<uint8_t>(tempo_parameter(6, 125));
      has_tempo = true;
    }
  }

  for (size_t i = 0; i < kModSamples; ++i) {
    const auto from = mod->begin() + static_cast<std::ptrdiff_t>(sample_at[i]);
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(lengths[i]));
    out.resize((out.size() + 15) / 16 * 16, 0);
  }
  if (out.size() > kMaxModule) {
    return fail("the converted module takes " + std::to_string(out.size()) +
                " bytes; the reader reads at most " + std::to_string(kMaxModule));
  }
  if (!dropped.empty()) {
    std::string list;
    for (const auto& [effect, count] : dropped) {
      list += (list.empty() ? "" : ", ") +
              std::string(effect == 0x10 ? "D pattern break to a row other than 0 (to row 0)"
                                         : kModEffectNames[effect]) +
              " (" + std::to_string(count) + "x)";
    }
    std::fprintf(stderr,
                 "vxtool import-mod: warning: effects the driver does not play, dropped: %s\n",
                 list.c_str());
  }
  if (!shortened.empty()) {
    std::string list;
    for (const std::string& s : shortened) {
      list += (list.empty() ? "" : ", ") + s;
    }
    std::fprintf(stderr,
                 "vxtool import-mod: warning: samples cut to 65,520 bytes or to the end of the "
                 "file: %s\n",
                 list.c_str());
  }
  if (!write_output(parsed->value("-o"), out, &error)) {
    return failure("import-mod", error);
  }
  return 0;
}

}  // namespace vxtool
