#include "desktop/text_language.h"

#include <algorithm>
#include <array>
#include <string>

#include "codepage/codepage.h"

namespace desktop {
namespace {

// The commonest words of each language, left out those both write ("a", "is", "be", "el").
// clang-format off
constexpr std::array<std::string_view, 34> kHungarianWords = {
    "az", "egy", "hogy", "nem", "van", "meg", "de", "ez", "azt", "ezt", "mint", "csak",
    "ha", "vagy", "még", "már", "minden", "itt", "ki", "fel", "le", "mi", "ami", "amit",
    "ahol", "sem", "volt", "lesz", "kell", "mert", "pedig", "aki", "nincs", "igen"};
constexpr std::array<std::string_view, 34> kEnglishWords = {
    "the", "and", "of", "to", "in", "it", "that", "you", "for", "on", "with", "as",
    "this", "are", "or", "by", "an", "at", "from", "not", "your", "each", "one", "all",
    "can", "its", "has", "have", "there", "which", "what", "when", "was", "into"};
// clang-format on

bool hungarian_letter(char32_t c) {
  switch (c) {
    case U'á':
    case U'é':
    case U'í':
    case U'ó':
    case U'ö':
    case U'ő':
    case U'ú':
    case U'ü':
    case U'ű':
    case U'Á':
    case U'É':
    case U'Í':
    case U'Ó':
    case U'Ö':
    case U'Ő':
    case U'Ú':
    case U'Ü':
    case U'Ű':
      return true;
    default:
      return false;
  }
}

bool listed(std::string_view word, const auto& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

std::string_view text_language(std::string_view utf8, std::string_view fallback) {
  int hungarian = 0;
  int english = 0;
  std::string word;  // lower case, UTF-8
  bool accented = false;
  const auto end_word = [&] {
    if (accented || listed(word, kHungarianWords)) {
      ++hungarian;
    } else if (listed(word, kEnglishWords)) {
      ++english;
    }
    word.clear();
    accented = false;
  };
  size_t i = 0;
  while (i < utf8.size()) {
    // A malformed sequence comes as U+FFFD, a break between words.
    const std::optional<char32_t> c = codepage::next_code_point(utf8, i);
    if (hungarian_letter(*c)) {
      accented = true;
      // Lower case: the capitals lie 20h below, except Ő and Ű (one below ő and ű).
      const char32_t lower = *c == U'Ő' || *c == U'Ű' ? *c + 1 : *c < U'à' ? *c + 0x20 : *c;
      codepage::append_utf8(word, lower);
    } else if ((*c >= U'a' && *c <= U'z') || (*c >= U'A' && *c <= U'Z')) {
      word += static_cast<char>(*c | 0x20);
    } else if (!word.empty()) {
      end_word();
    }
  }
  if (!word.empty()) {
    end_word();
  }
  if (hungarian == english) {
    return fallback;
  }
  return hungarian > english ? "hu" : "en";
}

}  // namespace desktop
