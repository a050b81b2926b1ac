// The user's language as the locale's variables name it, in their order of precedence.

#include "desktop/user_language.h"

#include <gtest/gtest.h>

namespace {

struct LocaleCase {
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  bool hungarian;
};
void PrintTo(const LocaleCase& c, std::ostream* os) {
  *os << "LC_ALL=" << c.lc_all << " LC_MESSAGES=" << c.lc_messages << " LANG=" << c.lang;
}

class Locale : public testing::TestWithParam<LocaleCase> {};

TEST_P(Locale, TellsHungarian) {
  const LocaleCase& c = GetParam();
  EXPECT_EQ(desktop::locale_is_hungarian(c.lc_all, c.lc_messages, c.lang), c.hungarian);
}

INSTANTIATE_TEST_SUITE_P(
    locale_is_hungarian, Locale,
    testing::Values(LocaleCase{"", "", "hu_HU.UTF-8", true}, LocaleCase{"", "", "hu", true},
                    LocaleCase{"", "", "en_GB.UTF-8", false}, LocaleCase{"", "", "", false},
                    LocaleCase{"", "", "C.UTF-8", false}, LocaleCase{"C", "", "hu_HU.UTF-8", false},
                    LocaleCase{"", "en_US.UTF-8", "hu_HU.UTF-8", false},
                    LocaleCase{"", "hu_HU.UTF-8", "en_US.UTF-8", true},
                    LocaleCase{"hu_HU.UTF-8", "en_US.UTF-8", "", true}));

}  // namespace
