#pragma once
// The two screens of the first-run dialog, as the text screen shows them: code page bytes
// (é 82h, á A0h, í A1h, ó A2h, ö 94h), lines ended by CR LF, a "$" behind each for the DOS
// print-string service. Each letter escape stands in a literal of its own so that no hex
// escape runs into the letter after it.

#include "platform/host.h"

namespace config {

// Heading, the music devices and the first prompt; the answer is echoed behind it.
// The texts keep one line of source per screen line.
// clang-format off
inline constexpr char kSetupText1[] =
    "Vellaxo config\r\n"
    "\r\n"
    "   A program ezen r\x82" "sze a Vellaxo futtat\xA0" "si k\x94" "rnyezet\x82" "t \xA0"
    "ll\xA1" "tja be, \x82" "s hi\xA0" "nyz\xA2" "\r\n"
    "config-file (Vx.cfg) eset\x82" "n indul.\r\n"
    "\r\n"
    "   Zene:\r\n"
    "\r\n"
    "0. Nincs zene (\xA1" "gy kb. 130 kil\xA2" " szabad RAM-mal is megy a Vellaxo)\r\n"
    "1. D/A \xA0" "talak\xA1" "t\xA2" " az LPT1-en (378h)\r\n"
    "2. D/A \xA0" "talak\xA1" "t\xA2" " az LPT2-n (3bch)\r\n"
    "3. SoundBlaster\r\n"
    "\r\n"
    "A helyes v\xA0" "lasz: $";

// Ends the answer line, then the machine classes of the speed table and the second prompt.
inline constexpr char kSetupText2[] =
    "\r\n"
    "\r\n"
    "\r\n"
    "   Sebess\x82" "g:\r\n"
    "\r\n"
    "0. 8088-86 (XT)\r\n"
    "1. 80286/6 Mhz\r\n"
    "2. 80286/8 Mhz\r\n"
    "3. 80286/10 Mhz\r\n"
    "4. 80286/12 Mhz\r\n"
    "5. 80286/16 Mhz\r\n"
    "6. 80286/20-32 Mhz\r\n"
    "7. 386/25 Mhz\r\n"
    "8. 486\r\n"
    "\r\n"
    "H\xA0" "\xA0" "\xA0" "t...: $";
// clang-format on

// The host's own line beside each question, in the user's language (UTF-8; at most 80
// characters, the width of the text screen): which digits answer it.
inline constexpr platform::Host::HintLine kMusicHint = {
    "Zene: 0 nincs; 1, 2 D/A (LPT1, LPT2); 3 SoundBlaster; 4 PC-hangszóró",
    "Music: type 0 for none; 1, 2 D/A on LPT1, LPT2; 3 SoundBlaster; 4 PC speaker"};
inline constexpr platform::Host::HintLine kSpeedHint = {
    "Sebesség: 0 (XT, leglassabb) ... 8 (486, leggyorsabb); a 8 szól a legtisztábban",
    "Speed: type 0 (XT, slowest) to 8 (486, fastest); 8 sounds the cleanest"};

inline constexpr char kFileCreateError[] = "File create error.$";

// The host's own word when the keyboard's input ends before the dialog is answered; it
// starts a line of its own, since the dialog leaves the cursor behind a prompt.
inline constexpr char kSetupInputEnded[] =
    "\nvellaxo: the setup needs two answers, and the input ended before them; Vx.Cfg was not "
    "written.\n";

}  // namespace config
