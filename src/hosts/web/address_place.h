#pragma once
// What the reader page's address asks for, read from its parameters:
//   page=NAME:N     the article NAME at its page N (from 1); the intro is passed by itself,
//                   so that a bookmarked or shared address lands on that page
//   article=NAME    the article NAME at its first page, after the intro (the older form)
//   title=TITLE     the title its link gives it; width=38|80 its column width
//   music=D&speed=S the first-run setup's two answers, typed when the setup asks
// and the `page` parameter that names a place again, kept current as the pages turn.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/place.h"

namespace hosts {

// The place (its name 1 to 13 code page bytes, as a link's name field takes them), and
// whether it is opened at once, the intro passed (`page`), or after the intro (`article`).
struct AddressPlace {
  platform::Place place;
  bool past_intro = false;
};

// The address's parameters (UTF-8, already percent-decoded; empty when absent).
struct AddressParameters {
  std::string_view page;
  std::string_view article;
  std::string_view title;
  std::string_view width;
};

// The place the parameters name: `page` before `article`. Nothing when neither names a
// member the reader can open by name (empty, or longer than its 13-byte name field). A page
// number that is not one (0, no digits, too large) means the first page.
std::optional<AddressPlace> place_in_address(const AddressParameters& parameters);

// The `page` parameter's value for a member name (code page bytes) and a page from 0.
std::string page_parameter(std::string_view name, uint16_t page);

// The setup's answers from `music` (0-4) and `speed` (0-8), as the keys that type them, the
// music's first. Nothing unless both are digits the setup takes: a refused key would leave
// the next one answering the wrong question.
std::string setup_answers(std::string_view music, std::string_view speed);

// The code page bytes of UTF-8 text; characters the code page lacks, and malformed
// sequences, are left out. `symbols`: the characters of bytes 01h..1Fh stand for those bytes
// (a member name).
std::string utf8_to_code_page(std::string_view utf8, bool symbols = false);

}  // namespace hosts
