#include "screen/palette.h"

#include <cstddef>

#include "platform/machine.h"

namespace screen {
namespace {

using SchemeBytes = std::array<uint8_t, 48>;

// The colours of the sixteen text attributes after a standard VGA text-mode set, sitting in
// the DAC when the program starts: {entry, R, G, B}.
constexpr std::array<std::array<uint8_t, 4>, 15> kTextModeColours = {{
    {1, 0, 0, 42},
    {2, 0, 42, 0},
    {3, 0, 42, 42},
    {4, 42, 0, 0},
    {5, 42, 0, 42},
    {7, 42, 42, 42},
    {20, 42, 21, 0},
    {56, 21, 21, 21},
    {57, 21, 21, 63},
    {58, 21, 63, 21},
    {59, 21, 63, 63},
    {60, 63, 21, 21},
    {61, 63, 21, 63},
    {62, 63, 63, 21},
    {63, 63, 63, 63},
}};

// The three colour schemes of the reader screen: R, G, B of pixel values 0 to 15.
// clang-format off
constexpr std::array<SchemeBytes, 3> kColourSchemes = {{
    {
         0,  0,  0,  20, 11,  0,  41, 23,  0,  63, 35,  0,  // 0-3
        17, 24, 22,  11,  9, 16,  23, 20, 34,  35, 31, 52,  // 4-7
        13, 20, 19,  17, 25, 25,  22, 29, 30,  28, 33, 35,  // 8-11
        34, 37, 41,  41, 42, 46,  47, 48, 51,  55, 55, 57,  // 12-15
    },
    {
         0,  0,  0,  10, 15, 20,  22, 31, 41,  34, 47, 63,  // 0-3
        17, 24, 22,  16,  9, 11,  34, 20, 23,  52, 31, 35,  // 4-7
        19, 20, 13,  25, 25, 17,  30, 28, 22,  35, 32, 28,  // 8-11
        41, 37, 34,  46, 42, 40,  51, 48, 47,  57, 55, 55,  // 12-15
    },
    {
         0,  0,  0,  15, 13,  0,  31, 27,  0,  47, 41,  0,  // 0-3
        17, 24, 22,  11,  9, 16,  23, 20, 34,  35, 31, 52,  // 4-7
        18, 21, 13,  22, 26, 17,  27, 31, 22,  31, 36, 28,  // 8-11
        37, 41, 34,  42, 46, 40,  48, 51, 47,  55, 57, 55,  // 12-15
    },
}};
// clang-format on

// Identity palette registers 0-15, then a black overscan (border).
constexpr std::array<uint8_t, 17> kAttributeTable = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                                     9, 10, 11, 12, 13, 14, 15, 0};

constexpr PaletteBytes initial_palette() {
  PaletteBytes p{};
  for (const auto& c : kTextModeColours) {
    const size_t i = static_cast<size_t>(c[0]) * 3;
    p[i] = c[1];
    p[i + 1] = c[2];
    p[i + 2] = c[3];
  }
  return p;
}

}  // namespace

std::array<uint8_t, 3> scheme_colour(size_t scheme, size_t value) {
  const SchemeBytes& bytes = kColourSchemes[scheme <= 2 ? scheme : 0];
  const size_t at = 3 * (value & 15);
  return {bytes[at], bytes[at + 1], bytes[at + 2]};
}

Palette::Palette(platform::Machine& machine) : machine_(machine), current_(initial_palette()) {}

void Palette::write_dac() {
  // Vertical retrace: bit 0 (display disabled) and bit 3 (retrace) both set. It does not
  // wait for a retrace to end first, so a call during a retrace returns at once.
  while ((machine_.in(0x3DA) & 0x09) != 0x09) {
  }
  for (size_t i = 0; i < 256; ++i) {
    machine_.out(0x3C8, static_cast<uint8_t>(i));
    machine_.out(0x3C9, current_[i * 3]);
    machine_.out(0x3C9, current_[i * 3 + 1]);
    machine_.out(0x3C9, current_[i * 3 + 2]);
  }
}

void Palette::fade_to_target() {
  bool changed = true;
  while (changed) {
    changed = false;
    for (size_t i = 0; i < current_.size(); ++i) {
      if (current_[i] < target_[i]) {
        ++current_[i];
        changed = true;
      } else if (current_[i] > target_[i]) {
        --current_[i];
        changed = true;
      }
    }
    // meant: the last pass changes nothing and still waits a frame and loads the DAC.
    write_dac();
  }
}

void Palette::set_black() {
  current_.fill(0);
  write_dac();
}

void Palette::fade_to_black() {
  target_.fill(0);
  fade_to_target();
}

void Palette::fade_to_scheme() {
  // A damaged configuration value above 2 shows scheme 0 rather than bytes past the table.
  const SchemeBytes& scheme = kColourSchemes[scheme_index_ <= 2 ? scheme_index_ : 0];
  for (size_t i = 0; i < scheme.size(); ++i) {
    target_[i] = scheme[i];
  }
  fade_to_target();
}

void Palette::set_identity_attributes() {
  machine_.set_all_palette_registers(kAttributeTable);
}

bool Palette::is_dark() const {
  return current_[45] == 0 && current_[46] == 0 && current_[47] == 0;
}

}  // namespace screen
