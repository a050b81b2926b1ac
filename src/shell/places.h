#pragma once
// Where the reader is, for a host that keeps it between runs and offers to go back there.

#include <cstdint>
#include <optional>
#include <string>

namespace shell {

// An article as a link names it (member name, title in code page bytes, column width) and
// a page of it, from 0.
struct Place {
  std::string name;
  std::string title;
  uint16_t column_width = 38;
  uint16_t page = 0;
  bool operator==(const Place&) const = default;
};

class PlaceKeeper {
 public:
  virtual ~PlaceKeeper() = default;
  // Once, before the intro: a place the intro is to give way to instead of the contents (the
  // host was told it at the start, as a web address names a page); nothing for the contents.
  virtual std::optional<Place> place_to_open_at() { return std::nullopt; }
  // Once, when the intro has given way to the contents: a place to go back to, which the
  // user has chosen to go back to; nothing to stay at the contents.
  virtual std::optional<Place> place_to_return_to() = 0;
  // Each page the reader shows.
  virtual void shown(const Place& place) = 0;
};

}  // namespace shell
