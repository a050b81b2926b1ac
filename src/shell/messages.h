#pragma once
// The exit routine's six messages, stored as DOS prints them: each ends with the "$" that
// terminates the print-string service and is not printed. None ends with a line break.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::array<std::string_view, 6> kMessageTable = {
    "Have a nice DOS (or other system) at least 7.0$",
    "File error.$",
    "Not installed mouse driver.$",
    "Unknown LBM format.$",
    "Not enough memory to run...Vellaxo.$",
    "Out of segment range.$",
};

// Message `message` as the reader prints it, without the "$" that ends it in the table; a
// number past the table gives the goodbye, as the exit routine does.
inline std::string message_text(uint8_t message) {
  const std::string_view text = kMessageTable[message < kMessageTable.size() ? message : 0];
  return std::string(text.substr(0, text.find('$')));
}

}  // namespace shell
