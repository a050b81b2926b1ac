#include "hosts/pc_keys.h"

#include "hosts/panel_keys.h"
#include "platform/input_sink.h"

#include <array>

namespace hosts {
namespace {

// One row per USB usage from 0 to 100: the set-1 scan code and the characters without and
// with Shift. A scan code of 0 queues nothing. `keypad` rows give their character only
// with Num Lock on (otherwise they are the cursor keys and give 0).
struct KeyRow {
  uint8_t scan;
  uint8_t plain;
  uint8_t shifted;
  bool keypad = false;
};

// A grid of four usages per line reads better than the formatter's one per line.
// clang-format off
constexpr std::array<KeyRow, 101> kKeyRows = {{
    {0, 0, 0},          {0, 0, 0},          {0, 0, 0},          {0, 0, 0},
    {0x1E, 'a', 'A'},   {0x30, 'b', 'B'},   {0x2E, 'c', 'C'},   {0x20, 'd', 'D'},  // 4..7
    {0x12, 'e', 'E'},   {0x21, 'f', 'F'},   {0x22, 'g', 'G'},   {0x23, 'h', 'H'},  // 8..11
    {0x17, 'i', 'I'},   {0x24, 'j', 'J'},   {0x25, 'k', 'K'},   {0x26, 'l', 'L'},  // 12..15
    {0x32, 'm', 'M'},   {0x31, 'n', 'N'},   {0x18, 'o', 'O'},   {0x19, 'p', 'P'},  // 16..19
    {0x10, 'q', 'Q'},   {0x13, 'r', 'R'},   {0x1F, 's', 'S'},   {0x14, 't', 'T'},  // 20..23
    {0x16, 'u', 'U'},   {0x2F, 'v', 'V'},   {0x11, 'w', 'W'},   {0x2D, 'x', 'X'},  // 24..27
    {0x15, 'y', 'Y'},   {0x2C, 'z', 'Z'},                                          // 28, 29
    {0x02, '1', '!'},   {0x03, '2', '@'},   {0x04, '3', '#'},   {0x05, '4', '$'},  // 30..33
    {0x06, '5', '%'},   {0x07, '6', '^'},   {0x08, '7', '&'},   {0x09, '8', '*'},  // 34..37
    {0x0A, '9', '('},   {0x0B, '0', ')'},                                          // 38, 39
    {0x1C, 0x0D, 0x0D}, {0x01, 0x1B, 0x1B}, {0x0E, 0x08, 0x08}, {0x0F, 0x09, 0},   // 40..43
    {0x39, ' ', ' '},   {0x0C, '-', '_'},   {0x0D, '=', '+'},   {0x1A, '[', '{'},  // 44..47
    {0x1B, ']', '}'},   {0x2B, '\\', '|'},  {0x2B, '\\', '|'},  {0x27, ';', ':'},  // 48..51
    {0x28, '\'', '"'},  {0x29, '`', '~'},   {0x33, ',', '<'},   {0x34, '.', '>'},  // 52..55
    {0x35, '/', '?'},   {0, 0, 0},                                                 // 56, 57
    {0x3B, 0, 0},       {0x3C, 0, 0},       {0x3D, 0, 0},       {0x3E, 0, 0},      // F1..F4
    {0x3F, 0, 0},       {0x40, 0, 0},       {0x41, 0, 0},       {0x42, 0, 0},      // F5..F8
    {0x43, 0, 0},       {0x44, 0, 0},       {0x57, 0, 0},       {0x58, 0, 0},      // F9..F12
    {0, 0, 0},          {0, 0, 0},          {0, 0, 0},                             // 70..72
    // Insert, Home, Page Up, Delete, End, Page Down; Right, Left, Down, Up
    {0x52, 0, 0},       {0x47, 0, 0},       {0x49, 0, 0},       {0x53, 0, 0},      // 73..76
    {0x4F, 0, 0},       {0x51, 0, 0},                                              // 77, 78
    {0x4D, 0, 0},       {0x4B, 0, 0},       {0x50, 0, 0},       {0x48, 0, 0},      // 79..82
    {0, 0, 0},                                                                     // Num Lock
    {0x35, '/', '/'},   {0x37, '*', '*'},   {0x4A, '-', '-'},   {0x4E, '+', '+'},  // keypad 84..87
    {0x1C, 0x0D, 0x0D},                                                            // keypad Enter
    {0x4F, '1', '1', true}, {0x50, '2', '2', true}, {0x51, '3', '3', true},        // keypad 1..3
    {0x4B, '4', '4', true}, {0x4C, '5', '5', true}, {0x4D, '6', '6', true},        // keypad 4..6
    {0x47, '7', '7', true}, {0x48, '8', '8', true}, {0x49, '9', '9', true},        // keypad 7..9
    {0x52, '0', '0', true}, {0x53, '.', '.', true},                                // keypad 0 .
    {0x56, '\\', '|'},                                                             // 100: ISO key
}};
// clang-format on
static_assert(kKeyRows[usb::kUp].scan == 0x48 && kKeyRows[usb::kLeft].scan == 0x4B);
static_assert(kKeyRows[100].scan == 0x56, "one row per usage 0..100");

}  // namespace

std::optional<PcKey> pc_key_for_usage(int usage, KeyModifiers modifiers) {
  if (usage < 0 || usage >= static_cast<int>(kKeyRows.size())) {
    return std::nullopt;
  }
  const KeyRow& row = kKeyRows[static_cast<size_t>(usage)];
  if (row.scan == 0) {
    return std::nullopt;
  }
  const bool letter = usage >= usb::kA && usage <= usb::kZ;
  uint8_t character = 0;
  if (modifiers.alt) {
    character = 0;  // the BIOS gives Alt combinations no character
  } else if (modifiers.ctrl) {
    character = letter ? static_cast<uint8_t>(row.plain - 'a' + 1) : 0;
  } else if (row.keypad) {
    character = modifiers.num_lock != modifiers.shift ? row.plain : 0;
  } else {
    const bool upper = letter ? modifiers.shift != modifiers.caps_lock : modifiers.shift;
    character = upper ? row.shifted : row.plain;
  }
  return PcKey{row.scan, character};
}

bool reader_key(int usage, KeyModifiers modifiers) {
  return pc_key_for_usage(usage, modifiers) ||
         (!modifiers.ctrl && !modifiers.alt && panel_key_for_usage(usage));
}

void hand_on_host_key(platform::InputSink& input, int usage, KeyModifiers modifiers) {
  if (!modifiers.ctrl && !modifiers.alt) {
    if (const auto key = panel_key_for_usage(usage)) {
      input.panel_key(*key);  // and queued as a PC key below, as every key
    }
  }
  if (const auto key = pc_key_for_usage(usage, modifiers)) {
    input.key(key->scan, key->character);
  }
}

}  // namespace hosts
