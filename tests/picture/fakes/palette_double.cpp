// TEST DOUBLE, only linked while this branch lacks the screen subsystem's palette source:
// the palette operations the picture code calls, behaving as the real ones do on the
// machine (one DAC load per frame, one unit per component per pass). Colour scheme 0 only.

#include "platform/machine.h"
#include "screen/palette.h"

namespace screen {
namespace {

constexpr std::array<uint8_t, 48> kScheme0 = {
    0,  0,  0,  20, 11, 0,  41, 23, 0,  63, 35, 0,  17, 24, 22, 11, 9,  16, 23, 20, 34, 35, 31, 52,
    13, 20, 19, 17, 25, 25, 22, 29, 30, 28, 33, 35, 34, 37, 41, 41, 42, 46, 47, 48, 51, 55, 55, 57};

PaletteBytes initial_palette() {
  PaletteBytes p{};
  constexpr std::array<std::array<uint8_t, 4>, 15> kText = {{{1, 0, 0, 42},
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
                                                             {63, 63, 63, 63}}};
  for (const auto& e : kText) {
    for (size_t c = 0; c < 3; ++c) {
      p[e[0] * 3u + c] = e[c + 1];
    }
  }
  return p;
}

}  // namespace

Palette::Palette(platform::Machine& machine) : machine_(machine), current_(initial_palette()) {}

void Palette::write_dac() {
  while ((machine_.in(0x3DA) & 0x09) != 0x09) {
  }
  for (size_t i = 0; i < 256; ++i) {
    machine_.out(0x3C8, static_cast<uint8_t>(i));
    for (size_t c = 0; c < 3; ++c) {
      machine_.out(0x3C9, current_[i * 3 + c]);
    }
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
  for (size_t i = 0; i < kScheme0.size(); ++i) {
    target_[i] = kScheme0[i];
  }
  fade_to_target();
}

void Palette::set_identity_attributes() {
  machine_.set_all_palette_registers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0});
}

bool Palette::is_dark() const {
  return current_[45] == 0 && current_[46] == 0 && current_[47] == 0;
}

}  // namespace screen
