// Host keys -> PC scan codes and characters.

#include "hosts/pc_keys.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

struct KeyCase {
  const char* what;
  int usage;
  KeyModifiers modifiers;
  uint8_t scan;
  uint8_t character;
};

TEST(PcKeys, ScanCodesAndCharacters) {
  const KeyModifiers none;
  const KeyModifiers shift{.shift = true};
  const KeyModifiers num{.num_lock = true};
  const KeyCase cases[] = {
      {"Up", usb::kUp, none, 0x48, 0},
      {"Left", usb::kLeft, none, 0x4B, 0},
      {"Right", usb::kRight, none, 0x4D, 0},
      {"Down", usb::kDown, none, 0x50, 0},
      {"Up with Shift", usb::kUp, shift, 0x48, 0},
      {"keypad 8 without Num Lock is Up", usb::kKeypad8, none, 0x48, 0},
      {"keypad 8 with Num Lock", usb::kKeypad8, num, 0x48, '8'},
      {"keypad 1 with Num Lock", usb::kKeypad1, num, 0x4F, '1'},
      {"keypad 0 with Num Lock", usb::kKeypad0, num, 0x52, '0'},
      {"1", usb::k1, none, 0x02, '1'},
      {"9", usb::k9, none, 0x0A, '9'},
      {"0", usb::k0, none, 0x0B, '0'},
      {"Shift+1", usb::k1, shift, 0x02, '!'},
      {"a", usb::kA, none, 0x1E, 'a'},
      {"Shift+a", usb::kA, shift, 0x1E, 'A'},
      {"Caps Lock a", usb::kA, {.caps_lock = true}, 0x1E, 'A'},
      {"Ctrl+a", usb::kA, {.ctrl = true}, 0x1E, 0x01},
      {"Alt+a", usb::kA, {.alt = true}, 0x1E, 0},
      {"z", usb::kZ, none, 0x2C, 'z'},
      {"Enter", usb::kEnter, none, 0x1C, 0x0D},
      {"Esc", usb::kEscape, none, 0x01, 0x1B},
      {"Space", usb::kSpace, none, 0x39, ' '},
      {"F1", usb::kF1, none, 0x3B, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto key = pc_key_for_usage(c.usage, c.modifiers);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->scan, c.scan);
    EXPECT_EQ(key->character, c.character);
  }
}

TEST(PcKeys, DigitsRunInOrder) {
  for (int d = 1; d <= 9; ++d) {
    const auto key = pc_key_for_usage(usb::k1 + d - 1, {});
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->scan, 1 + d);
    EXPECT_EQ(key->character, '0' + d);
  }
}

TEST(PcKeys, KeysThatQueueNothing) {
  // Caps Lock (57), Num Lock (83), Print Screen (70), the modifiers (224..231), nonsense.
  for (int usage : {0, 57, 70, 83, 224, 225, 229, 231, 101, 500, -1}) {
    SCOPED_TRACE(usage);
    EXPECT_FALSE(pc_key_for_usage(usage, {}).has_value());
  }
}

}  // namespace
}  // namespace hosts
