#pragma once
// The language a text is written in, told from the text alone, for a voice that speaks it:
// the issues are written in Hungarian and English, often both in one issue. Free of any
// host, so that every host may use it.

#include <string_view>

namespace desktop {

// "hu" or "en" (BCP 47 tags), as the text's words tell: a word with a letter only Hungarian
// writes with (á é í ó ö ő ú ü ű, either case) or one of the commonest Hungarian words
// counts for Hungarian, one of the commonest English words for English; the larger count
// wins, and `fallback` is given when neither does.
std::string_view text_language(std::string_view utf8, std::string_view fallback);

}  // namespace desktop
