#include "hosts/web/address_place.h"

#include <algorithm>

#include "codepage/codepage.h"

namespace hosts {
namespace {

// A member name the reader can open by name: a 13-byte one fills the name field, as a
// link's would.
constexpr size_t kLongestName = 13;
constexpr size_t kLongestTitle = 38;
// More pages than an article record can hold: any larger number stands for the last page.
constexpr unsigned kMostPages = 64;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// "N" from 1 as a page from 0; nothing for anything else.
std::optional<uint16_t> page_number(std::string_view text) {
  if (text.empty() || text.size() > 5 || !std::all_of(text.begin(), text.end(), is_digit)) {
    return std::nullopt;
  }
  unsigned n = 0;
  for (const char c : text) {
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n == 0) {
    return std::nullopt;
  }
  return static_cast<uint16_t>(std::min(n, kMostPages) - 1);
}

}  // namespace

std::string utf8_to_code_page(std::string_view utf8, bool symbols) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const std::optional<char32_t> cp = codepage::decode_utf8(utf8, i);
    if (!cp) {
      continue;
    }
    if (const auto b =
            symbols ? codepage::byte_for_symbol(*cp) : codepage::byte_for_code_point(*cp)) {
      out.push_back(static_cast<char>(*b));
    }
  }
  return out;
}

std::optional<AddressPlace> place_in_address(const AddressParameters& parameters) {
  AddressPlace asked;
  platform::Place& place = asked.place;
  std::string_view name = parameters.article;
  if (!parameters.page.empty()) {
    name = parameters.page;
    asked.past_intro = true;
    // NAME:N; a DOS name holds no colon, so the last one parts the page from the name.
    const size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) {
      place.page = page_number(name.substr(colon + 1)).value_or(0);
      name = name.substr(0, colon);
    }
  }
  place.name = utf8_to_code_page(name, true);
  if (place.name.empty() || place.name.size() > kLongestName) {
    return std::nullopt;
  }
  place.title = utf8_to_code_page(parameters.title).substr(0, kLongestTitle);
  place.column_width = parameters.width == "80" ? 80 : 38;
  return asked;
}

std::string page_parameter(std::string_view name, uint16_t page) {
  return codepage::field_to_utf8(name) + ":" + std::to_string(page + 1u);
}

std::string setup_answers(std::string_view music, std::string_view speed) {
  const auto digit_up_to = [](std::string_view v, char highest) {
    return v.size() == 1 && v[0] >= '0' && v[0] <= highest;
  };
  if (!digit_up_to(music, '4') || !digit_up_to(speed, '8')) {
    return {};
  }
  return std::string(music) + std::string(speed);
}

}  // namespace hosts
