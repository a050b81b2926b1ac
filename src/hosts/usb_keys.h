#pragma once
// Host keys by their USB HID keyboard usage: the key's position on the keyboard whatever its
// layout. Every host names keys so (SDL's scan codes are these numbers; the browser's key
// codes are turned into them), and the PC keys and panel keys are looked up by them.

namespace hosts {
namespace usb {
inline constexpr int kA = 4;
inline constexpr int kZ = 29;
inline constexpr int k1 = 30;
inline constexpr int k9 = 38;
inline constexpr int k0 = 39;
inline constexpr int kEnter = 40;
inline constexpr int kEscape = 41;
inline constexpr int kBackspace = 42;
inline constexpr int kSpace = 44;
inline constexpr int kF1 = 58;
inline constexpr int kPageUp = 75;
inline constexpr int kPageDown = 78;
inline constexpr int kRight = 79;
inline constexpr int kLeft = 80;
inline constexpr int kDown = 81;
inline constexpr int kUp = 82;
inline constexpr int kKeypad1 = 89;
inline constexpr int kKeypad8 = 96;
inline constexpr int kKeypad0 = 98;
}  // namespace usb

}  // namespace hosts
