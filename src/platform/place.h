#pragma once
// Where the reader is in an issue: an article as a link names it and a page of it. Beside
// the host contract, so that the shell, which reports it (shell/places.h), and every way of
// keeping it (the desktop's file of issues read, the browser's address) share one type.

#include <cstdint>
#include <string>

namespace platform {

struct Place {
  std::string name;   // the member, at most 13 bytes
  std::string title;  // code page bytes, at most 38
  uint16_t column_width = 38;
  uint16_t page = 0;  // from 0
  bool operator==(const Place&) const = default;
};

}  // namespace platform
