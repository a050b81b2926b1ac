#include "issue/music/compose.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "music/driver/module_writer.h"

namespace demo_music {
namespace {

namespace drv = music::driver;

constexpr double kPi = 3.14159265358979323846;
// A note of octave 2, semitone 0 plays the sample at 8,447 bytes a second; a 32-byte cycle
// then sounds at about 264 Hz.
constexpr double kSampleRate = 8447.0;
constexpr int kCycle = 32;

enum Instrument : uint8_t { kLead = 1, kBass, kKick, kSnare, kHat, kPad, kPluck, kBell };
enum Effect : uint8_t {
  kTempo = 1,
  kJump = 2,
  kBreak = 3,
  kSlide = 4,
  kDown = 5,
  kUp = 6,
  kArp = 10
};

struct Sample {
  std::vector<int8_t> bytes;
  uint16_t loop_start = 0;
  uint16_t loop_end = 0xFFFF;
  uint8_t volume = 64;
  std::string name;
};

int8_t clip(double v) {
  const double s = std::round(v * 127.0);
  return static_cast<int8_t>(s > 127 ? 127 : s < -128 ? -128 : s);
}

// A small deterministic noise source.
struct Noise {
  uint32_t state = 0x1234567;
  double next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }
};

// A looping instrument: `attack_cycles` cycles that fade from `attack` into the steady
// wave, then `loop_cycles` cycles of the steady wave, looped.
template <typename Wave, typename Attack>
Sample looped(const std::string& name, Wave wave, Attack attack, int attack_cycles, int loop_cycles,
              uint8_t volume) {
  Sample s;
  s.name = name;
  const int attack_len = attack_cycles * kCycle;
  for (int i = 0; i < attack_len; ++i) {
    const double t = static_cast<double>(i) / attack_len;
    const double phase = 2 * kPi * (i % kCycle) / kCycle;
    s.bytes.push_back(clip(wave(phase) * (0.4 + 0.6 * t) + attack(i) * (1 - t)));
  }
  for (int i = 0; i < loop_cycles * kCycle; ++i) {
    s.bytes.push_back(clip(wave(2 * kPi * (i % kCycle) / kCycle)));
  }
  s.loop_start = static_cast<uint16_t>(attack_len);
  s.loop_end = static_cast<uint16_t>(s.bytes.size());
  s.volume = volume;
  return s;
}

std::array<Sample, 8> instruments() {
  Noise noise;
  std::array<Sample, 8> set;
  // A reedy lead: odd and even harmonics with a breathy start.
  set[0] = looped(
      "reed lead",
      [](double x) {
        return 0.55 * std::sin(x) + 0.3 * std::sin(2 * x + 0.4) + 0.22 * std::sin(3 * x) +
               0.12 * std::sin(4 * x + 1.0) + 0.08 * std::sin(5 * x);
      },
      [&](int) { return 0.35 * noise.next(); }, 12, 8, 52);
  // A round bass: a softened saw.
  set[1] = looped(
      "round bass",
      [](double x) {
        double v = 0;
        for (int h = 1; h <= 6; ++h) {
          v += std::sin(h * x) / (h * 1.3);
        }
        return 0.62 * v;
      },
      [](int i) { return i < 40 ? 0.3 : 0.0; }, 6, 4, 60);
  // Kick: a falling sine, not looped.
  {
    Sample& s = set[2];
    s.name = "kick";
    double phase = 0;
    for (int i = 0; i < 2200; ++i) {
      const double t = i / kSampleRate;
      const double f = 45 + 120 * std::exp(-t * 30);
      phase += 2 * kPi * f / kSampleRate;
      s.bytes.push_back(clip(std::sin(phase) * std::exp(-t * 9)));
    }
    s.volume = 64;
  }
  // Snare: noise and a short tone, not looped.
  {
    Sample& s = set[3];
    s.name = "snare";
    for (int i = 0; i < 1800; ++i) {
      const double t = i / kSampleRate;
      s.bytes.push_back(clip(0.7 * noise.next() * std::exp(-t * 18) +
                             0.4 * std::sin(2 * kPi * 185 * t) * std::exp(-t * 30)));
    }
    s.volume = 50;
  }
  // Hi-hat: differenced noise, very short.
  {
    Sample& s = set[4];
    s.name = "hat";
    double last = 0;
    for (int i = 0; i < 500; ++i) {
      const double n = noise.next();
      s.bytes.push_back(clip((n - last) * 0.5 * std::exp(-i / 90.0)));
      last = n;
    }
    s.volume = 28;
  }
  // A soft pad: triangle and sine.
  set[5] = looped(
      "soft pad",
      [](double x) {
        const double tri = 2 / kPi * std::asin(std::sin(x));
        return 0.5 * tri + 0.35 * std::sin(2 * x) * 0.5 + 0.2 * std::sin(x);
      },
      [](int) { return 0.0; }, 16, 16, 34);
  // Pluck for the arpeggios: a narrow pulse.
  set[6] = looped(
      "pluck",
      [](double x) {
        const double p = std::fmod(x, 2 * kPi) / (2 * kPi);
        return p < 0.3 ? 0.6 : -0.35;
      },
      [&](int i) { return i < 64 ? 0.3 * noise.next() : 0.0; }, 4, 2, 40);
  // A bell: two inharmonic partials dying away, not looped.
  {
    Sample& s = set[7];
    s.name = "bell";
    for (int i = 0; i < 5000; ++i) {
      const double t = i / kSampleRate;
      s.bytes.push_back(
          clip((0.6 * std::sin(2 * kPi * 264 * t) + 0.3 * std::sin(2 * kPi * 264 * 2.76 * t)) *
               std::exp(-t * 3.2)));
    }
    s.volume = 44;
  }
  return set;
}

// Harmony: A minor. Scale degrees from A; a chord is its root degree and whether its third is
// major (E major in the harmonic minor).
constexpr std::array<int, 7> kMinorScale = {9, 11, 12, 14, 16, 17, 19};  // A B C D E F G, from C

uint8_t degree_note(int degree, int octave) {
  const int oct = degree >= 0 ? degree / 7 : -((-degree + 6) / 7);
  int semitone = kMinorScale[static_cast<size_t>(degree - 7 * oct)];
  int o = octave + oct;
  if (semitone >= 12) {
    semitone -= 12;
    o += 1;
  }
  return static_cast<uint8_t>(o * 16 + semitone);
}

struct Chord {
  int root;  // scale degree: 0 Am, 2 C, 3 Dm, 4 E, 5 F, 6 G
  bool major;
};
constexpr Chord kAm{0, false}, kC{2, true}, kDm{3, false}, kE{4, true}, kF{5, true}, kG{6, true},
    kEm{4, false};

using Cell = drv::PatternEntry;

struct Pattern {
  std::array<std::array<Cell, 4>, 64> rows{};
};

// The lead's motifs: (row within the bar, degree above the chord root, volume); a degree of
// 99 rests (volume 0).
struct MotifNote {
  int row;
  int degree;
  uint8_t volume;
};
const std::vector<std::vector<MotifNote>> kMotifs = {
    {{0, 4, 50}, {8, 2, 44}, {12, 4, 46}, {16, 5, 50}, {24, 4, 44}, {28, 99, 0}},
    {{0, 2, 48}, {6, 4, 44}, {12, 7, 52}, {20, 6, 44}, {24, 4, 46}, {30, 99, 0}},
    {{0, 7, 52}, {4, 6, 40}, {8, 4, 46}, {16, 2, 48}, {20, 1, 40}, {24, 0, 50}},
    {{0, 0, 50}, {12, 2, 42}, {16, 4, 48}, {28, 99, 0}},
    {{0, 9, 54}, {8, 7, 48}, {16, 8, 50}, {20, 7, 44}, {24, 4, 50}},
};

void bass(Pattern& p, int bar, Chord chord, bool busy) {
  const int base = bar * 32;
  const uint8_t root = degree_note(chord.root, 0);
  const uint8_t fifth = degree_note(chord.root + 4, 0);
  p.rows[base][0] = {root, kBass, 60};
  p.rows[base + 12][0] = {root, kBass, 48};
  p.rows[base + 16][0] = {busy ? fifth : root, kBass, 56};
  if (busy) {
    p.rows[base + 24][0] = {degree_note(chord.root + 7, 0), kBass, 50};
    p.rows[base + 28][0] = {fifth, kBass, 44};
  }
}

void drums(Pattern& p, int bar, bool full) {
  const int base = bar * 32;
  for (int r = 0; r < 32; r += 4) {
    Cell c{};
    if (r % 16 == 0) {
      c = {0x20, kKick, 64};
    } else if (r % 16 == 8) {
      c = full ? Cell{0x20, kSnare, 52} : Cell{0x20, kHat, 30};
    } else {
      c = {0x20, kHat, static_cast<uint8_t>(r % 8 == 4 ? 30 : 22)};
    }
    p.rows[base + r][3] = c;
  }
  if (full) {
    p.rows[base + 30][3] = {0x20, kHat, 18};
  }
}

void lead(Pattern& p, int bar, Chord chord, const std::vector<MotifNote>& motif) {
  const int base = bar * 32;
  for (const MotifNote& n : motif) {
    Cell& c = p.rows[base + n.row][1];
    if (n.degree == 99) {
      c = {0xFF, 0, 0};
    } else {
      uint8_t note = degree_note(chord.root + n.degree, 2);
      if (chord.major && chord.root == 4 && (n.degree % 7) == 2) {
        note = static_cast<uint8_t>(note + 1);  // G sharp in E major
      }
      c = {note, kLead, n.volume};
    }
  }
}

void arpeggio(Pattern& p, int bar, Chord chord) {
  const int base = bar * 32;
  const uint8_t shape = chord.major ? 0x47 : 0x37;
  for (int r = 0; r < 32; r += 8) {
    p.rows[base + r][2] = {degree_note(chord.root, 2), kPluck, 34, kArp, shape};
    p.rows[base + r + 1][2] = {0xFF, 0, 65, kArp, shape};
    p.rows[base + r + 2][2] = {0xFF, 0, 65, kArp, shape};
    p.rows[base + r + 3][2] = {0xFF, 0, 65, kSlide, 0x04};
  }
}

void pad(Pattern& p, int bar, Chord chord, uint8_t slide) {
  const int base = bar * 32;
  p.rows[base][2] = {degree_note(chord.root + 2, 2), kPad, 8, kSlide, slide};
  for (int r = 1; r < 12; ++r) {
    p.rows[base + r][2] = {0xFF, 0, 65, kSlide, slide};
  }
}

Pattern section(Chord first, Chord second, int motif_a, int motif_b, bool full, bool arp) {
  Pattern p;
  const Chord chords[2] = {first, second};
  const int motifs[2] = {motif_a, motif_b};
  for (int bar = 0; bar < 2; ++bar) {
    bass(p, bar, chords[bar], full);
    drums(p, bar, full);
    if (motifs[bar] >= 0) {
      lead(p, bar, chords[bar], kMotifs[static_cast<size_t>(motifs[bar])]);
    }
    if (arp) {
      arpeggio(p, bar, chords[bar]);
    } else {
      pad(p, bar, chords[bar], 0x40);
    }
  }
  return p;
}

std::vector<Pattern> patterns() {
  std::vector<Pattern> list;
  // 0: intro. The first row sets the tempo.
  Pattern intro = section(kAm, kAm, -1, -1, false, false);
  intro.rows[0][2] = {degree_note(2, 2), kPad, 8, kSlide, 0x30};
  intro.rows[0][0].effect = kTempo;
  intro.rows[0][0].parameter = 0x30;
  intro.rows[48][1] = {degree_note(4, 3), kBell, 40};
  list.push_back(intro);
  // 1-4: verses.
  list.push_back(section(kAm, kF, 0, 1, true, false));
  list.push_back(section(kC, kG, 2, 3, true, false));
  list.push_back(section(kAm, kF, 0, 4, true, false));
  list.push_back(section(kG, kE, 1, 2, true, false));
  // 5-6: chorus with arpeggios.
  list.push_back(section(kF, kG, 4, 1, true, true));
  list.push_back(section(kEm, kAm, 2, 3, true, true));
  // 7: bridge: the lead slides up and down.
  Pattern bridge = section(kDm, kE, -1, -1, true, false);
  bridge.rows[0][1] = {degree_note(3, 2), kLead, 48, kUp, 1};
  for (int r = 1; r < 12; ++r) {
    bridge.rows[r][1] = {0xFF, 0, 65, kUp, 1};
  }
  bridge.rows[16][1] = {degree_note(7, 2), kLead, 46, kDown, 2};
  for (int r = 17; r < 28; ++r) {
    bridge.rows[r][1] = {0xFF, 0, 65, kDown, 2};
  }
  bridge.rows[32][1] = {degree_note(4, 3), kBell, 44};
  bridge.rows[48][1] = {static_cast<uint8_t>(degree_note(6, 2) + 1), kLead, 50, kDown, 1};
  list.push_back(bridge);
  // 8: breakdown, cut short by a pattern break at the end of its first bar.
  Pattern breakdown = section(kF, kF, 3, -1, false, true);
  breakdown.rows[31][3].effect = kBreak;
  list.push_back(breakdown);
  // 9: a turn that jumps over the next order position; 10: the bar it skips.
  Pattern turn = section(kDm, kE, 0, 2, true, true);
  turn.rows[63][0].effect = kJump;  // the parameter is set with the order list
  list.push_back(turn);
  list.push_back(section(kAm, kAm, 3, 3, false, false));
  // 11: ending: everything fades.
  Pattern ending = section(kAm, kAm, 3, -1, false, false);
  for (int r = 32; r < 64; ++r) {
    ending.rows[r][3] = {};
    ending.rows[r][0].effect = kSlide;
    ending.rows[r][0].parameter = 0x02;
    ending.rows[r][1].effect = kSlide;
    ending.rows[r][1].parameter = 0x02;
  }
  ending.rows[32][1] = {degree_note(0, 3), kBell, 50};
  list.push_back(ending);
  return list;
}

}  // namespace

std::vector<uint8_t> compose_module() {
  std::vector<Pattern> list = patterns();
  const std::vector<uint8_t> order = {0, 1, 2, 3, 4, 5,  6, 1, 2, 3, 4, 5, 6,
                                      7, 3, 4, 8, 9, 10, 7, 5, 6, 5, 6, 11};
  // Pattern 9 jumps over the position that follows it.
  for (size_t i = 0; i < order.size(); ++i) {
    if (order[i] == 9) {
      list[9].rows[63][0].parameter = static_cast<uint8_t>(i + 2);
    }
  }
  const std::array<Sample, 8> samples = instruments();

  std::vector<uint8_t> out =
      drv::module_header("Vellaxo saxophone", drv::kInitialTempo, list.size(), order);
  out.resize(drv::kPatternsOffset + drv::kPatternBytes * list.size(), 0);
  for (size_t p = 0; p < list.size(); ++p) {
    for (size_t r = 0; r < drv::kRowsPerPattern; ++r) {
      for (size_t c = 0; c < drv::kChannelsPerRow; ++c) {
        drv::put_entry(out, static_cast<uint32_t>(p), static_cast<uint32_t>(r),
                       static_cast<uint32_t>(c), list[p].rows[r][c]);
      }
    }
  }
  for (size_t i = 0; i < samples.size(); ++i) {
    const Sample& s = samples[i];
    drv::put_instrument(out, i,
                        {.name = s.name,
                         .length = static_cast<uint16_t>(s.bytes.size()),
                         .loop_start = s.loop_start,
                         .loop_end = s.loop_end,
                         .volume = s.volume,
                         .position = static_cast<uint16_t>(out.size() / drv::kSampleAlignment)});
    const std::vector<uint8_t> bytes(s.bytes.begin(), s.bytes.end());
    drv::append_sample(out, bytes);
  }
  return out;
}

std::vector<uint8_t> driver_member() {
  const std::string text =
      "VX-MUSIC-DRIVER 1\r\n"
      "Stands for the loadable music driver; the reader's driver is built in.\r\n"
      "Functions: 0 InitDevice, 1 LoadModule, 2 SetRate, 3 StartPlayback,\r\n"
      "4 StopPlayback, 5 SetMasterVolume, 6 PlaySample.\r\n\x1A";
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace demo_music
