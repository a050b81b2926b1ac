#pragma once
// What the reader shows, as text, for a host that copies it, speaks it or lets the keyboard
// move over its links: the page on screen as the layout placed its lines, or the picture on
// screen by its name. The reader's side (shell/shown_pages.h) fills it as pages are laid out
// and pictures shown; a host reads it at its pointer reads, when the machine is between two
// steps of its own.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A line of the page that carries a link: its line zone (1-22 the left half of a text line,
// 23-44 the right half, as the reader's hit test numbers them) and its text.
struct ShownLink {
  uint8_t zone = 0;
  std::string text;  // UTF-8
};

struct ShownView {
  // Changes with every page laid out for the screen and every picture shown.
  uint64_t serial = 0;
  // The article and page (or the picture): the same place shown again (a page after a
  // picture) keeps it.
  std::string place;
  bool picture = false;
  // The page's lines (trailing blanks and blank lines at the end dropped), or the picture's
  // name with, on a line of its own, the text of the link that led to it.
  std::string text;  // UTF-8
  // The page's link lines in reading order: the first column from the top, then the second.
  std::vector<ShownLink> links;
};

class ShownText {
 public:
  virtual ~ShownText() = default;
  virtual const ShownView& view() const = 0;
  // The language of the texts (a BCP 47 tag such as "hu").
  virtual std::string language() const = 0;
};

}  // namespace platform
