#pragma once
// The dialog's two screens as the terminal must receive them, written here in UTF-8,
// independently of the code-page bytes the program stores.

namespace vxtest {

// The texts keep one line of source per screen line.
// clang-format off
inline constexpr char kDialogText1[] =
    "Vellaxo config\r\n"
    "\r\n"
    "   A program ezen része a Vellaxo futtatási környezetét állítja be, és hiányzó\r\n"
    "config-file (Vx.cfg) esetén indul.\r\n"
    "\r\n"
    "   Zene:\r\n"
    "\r\n"
    "0. Nincs zene (így kb. 130 kiló szabad RAM-mal is megy a Vellaxo)\r\n"
    "1. D/A átalakító az LPT1-en (378h)\r\n"
    "2. D/A átalakító az LPT2-n (3bch)\r\n"
    "3. SoundBlaster\r\n"
    "\r\n"
    "A helyes válasz: ";

inline constexpr char kDialogText2[] =
    "\r\n\r\n\r\n"
    "   Sebesség:\r\n"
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
    "Hááát...: ";

// clang-format on

}  // namespace vxtest
