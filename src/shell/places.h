#pragma once
// Where the reader is, for a product that keeps it between runs and offers to go back there:
// the reader reports each page to a PlaceKeeper, and asks it once where to open and once
// where to return. The desktop keeps the place in its file of issues read
// (desktop/reading_places.h), the browser in the page's address (main_web.cpp).

#include <optional>

#include "platform/place.h"

namespace shell {

using Place = platform::Place;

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
