#pragma once
// The article markup: UTF-8 text with a few tags, turned into the byte format of an article
// member (glyph bytes of the character layout, lines ending CR LF, control codes), and back.
//
//   {i}              italic toggle (02h)
//   a tab            tab (09h); {tab} as well
//   {pic N}          inline picture N of "VX.PIC" (01h N), N = 0..255
//   {link2 NAME}     article link, two columns (06h NAME 00h)
//   {link1 NAME}     article link, one column (07h NAME 00h)
//   {picture NAME}   picture link (08h NAME 00h)
//   {program PATH}   program link (05h PATH 00h)
//   {xHH}            the byte HH as it stands (any byte, e.g. {x00} or {x0F})
//   {{ and }}        literal braces
//   a line break     CR LF (0Dh 0Ah)

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "article/text_format.h"

namespace vxtool {

// The longest title an article link may give: the room of the title field.
inline constexpr int kMaxLinkTitle = article::kTitleField - 1;

class MarkupError : public std::runtime_error {
 public:
  MarkupError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// A link code that is not the first on its text line (lines end at a line feed, as the
// layout ends them): the format keeps one link a line, and the reader follows only a line's
// last one. `line` is 1-based, `offset` the code's.
struct ExtraLink {
  int line = 0;
  size_t offset = 0;
  std::string message;  // what is wrong, without the place
};

// Every second (or later) link on a line of article bytes, in order. `vxtool article` and
// `vxtool check` both hold an article to the rule through it.
std::vector<ExtraLink> extra_links_on_lines(std::span<const uint8_t> article);

// Converts markup to article bytes. Throws MarkupError naming `file_name` and the 1-based
// line for a character the layout cannot show, a malformed tag, a bad member name, an
// article link whose title is longer than 38 glyphs or a second link on a line.
std::vector<uint8_t> markup_to_article(std::string_view text, const std::string& file_name);

// Converts article bytes to markup; markup_to_article gives the same bytes back.
std::string article_to_markup(std::span<const uint8_t> bytes);

}  // namespace vxtool
