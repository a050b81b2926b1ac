// The language a text is told to be written in, for the voice that speaks it: the demo
// issue's own articles, and short texts where little tells.

#include "desktop/text_language.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace desktop {
namespace {

struct ArticleCase {
  const char* name;
  const char* language;
};
void PrintTo(const ArticleCase& c, std::ostream* os) {
  *os << c.name;
}

class DemoArticle : public testing::TestWithParam<ArticleCase> {};

// Each article of the demo issue (its markup source, as the pages show its words).
TEST_P(DemoArticle, IsToldItsLanguage) {
  const std::filesystem::path source = std::filesystem::path(VX_SOURCE_DIR) / "issue" / "articles" /
                                       (std::string(GetParam().name) + ".txt");
  std::ifstream in(source);
  ASSERT_TRUE(in) << source;
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text_language(text.str(), "xx"), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(text_language, DemoArticle,
                         testing::Values(ArticleCase{"MAGYAR", "hu"}, ArticleCase{"READER", "en"},
                                         ArticleCase{"KEYS", "en"}, ArticleCase{"SCHEMES", "en"},
                                         ArticleCase{"MUSIC", "en"}, ArticleCase{"BUILD", "en"},
                                         ArticleCase{"MAKEYOUR", "en"},
                                         ArticleCase{"CHARSET", "en"}, ArticleCase{"PROBA", "en"},
                                         ArticleCase{"GALLERY", "en"}));

struct TextCase {
  const char* text;
  const char* language;
};
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.text;
}

class ShortText : public testing::TestWithParam<TextCase> {};

TEST_P(ShortText, IsToldItsLanguage) {
  EXPECT_EQ(text_language(GetParam().text, "xx"), GetParam().language);
}

INSTANTIATE_TEST_SUITE_P(
    text_language, ShortText,
    testing::Values(TextCase{"Egy lemezújság születése", "hu"},  // accented words only
                    TextCase{"EGY LEMEZÚJSÁG SZÜLETÉSE", "hu"},  // capitals too
                    TextCase{"Ez nem az a kép", "hu"},           // common words, no accent
                    TextCase{"The picture gallery", "en"},
                    TextCase{"a is be", "xx"},  // words both languages write tell nothing
                    TextCase{"", "xx"}, TextCase{"PIC0D.LBM 320 x 200", "xx"},
                    TextCase{"\xff\xfe the \xc3", "en"},  // malformed bytes break words, no more
                    TextCase{"The letters ő and ű are in the font of this issue", "en"}));

}  // namespace
}  // namespace desktop
