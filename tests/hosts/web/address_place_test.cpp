// The reader page's address: which place it names, and the setup answers it types.

#include "hosts/web/address_place.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

TEST(AddressPlace, NamesAPlaceByPageOrByArticle) {
  struct Case {
    AddressParameters asked;
    std::optional<AddressPlace> expected;
  };
  const Case cases[] = {
      {{"CHARSET.TXT:3", "", "The layout", "80"},
       AddressPlace{{"CHARSET.TXT", "The layout", 80, 2}, true}},
      {{"CHARSET.TXT", "", "", ""}, AddressPlace{{"CHARSET.TXT", "", 38, 0}, true}},
      // Not a page number: the first page.
      {{"A.TXT:0", "", "", ""}, AddressPlace{{"A.TXT", "", 38, 0}, true}},
      {{"A.TXT:x2", "", "", ""}, AddressPlace{{"A.TXT", "", 38, 0}, true}},
      {{"A.TXT:", "", "", ""}, AddressPlace{{"A.TXT", "", 38, 0}, true}},
      // Past any article's pages: the page number the record cannot hold stands for the last.
      {{"A.TXT:99999", "", "", ""}, AddressPlace{{"A.TXT", "", 38, 63}, true}},
      {{"A.TXT:123456", "", "", ""}, AddressPlace{{"A.TXT", "", 38, 0}, true}},
      // The older form, after the intro; `page` wins over it.
      {{"", "B.TXT", "Bé", "38"}, AddressPlace{{"B.TXT", "B\x82", 38, 0}, false}},
      {{"A.TXT:2", "B.TXT", "", ""}, AddressPlace{{"A.TXT", "", 38, 1}, true}},
      // A control byte of a name comes as its symbol.
      {{"\u263a.TXT:1", "", "", ""}, AddressPlace{{"\x01.TXT", "", 38, 0}, true}},
      // No name the reader can open: none, empty, longer than the name field.
      {{"", "", "Title", "80"}, std::nullopt},
      {{":4", "", "", ""}, std::nullopt},
      {{"ABCDEFGH.TXTX:1", "", "", ""}, AddressPlace{{"ABCDEFGH.TXTX", "", 38, 0}, true}},
      {{"ABCDEFGH.TXTXY:1", "", "", ""}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.asked.page) + " / " + std::string(c.asked.article));
    const std::optional<AddressPlace> place = place_in_address(c.asked);
    ASSERT_EQ(place.has_value(), c.expected.has_value());
    if (place) {
      EXPECT_EQ(place->place, c.expected->place);
      EXPECT_EQ(place->past_intro, c.expected->past_intro);
    }
  }
  // A title is cut to the 38 glyphs of the title band.
  EXPECT_EQ(place_in_address({"A:1", "", std::string(50, 'x'), ""})->place.title,
            std::string(38, 'x'));
}

TEST(AddressPlace, PageParameterReadsBackAsThePlace) {
  EXPECT_EQ(page_parameter("CHARSET.TXT", 0), "CHARSET.TXT:1");
  const std::string parameter = page_parameter("\x01\x82.TXT", 4);
  EXPECT_EQ(parameter, "\u263a\u00e9.TXT:5");
  const std::optional<AddressPlace> place = place_in_address({parameter, "", "", ""});
  ASSERT_TRUE(place);
  EXPECT_EQ(place->place.name, "\x01\x82.TXT");
  EXPECT_EQ(place->place.page, 4);
}

TEST(AddressPlace, SetupAnswersOnlyWhenTheSetupTakesBoth) {
  EXPECT_EQ(setup_answers("3", "7"), "37");
  EXPECT_EQ(setup_answers("4", "8"), "48");
  for (const auto& [music, speed] : {std::pair{"5", "1"},
                                     {"1", "9"},
                                     {"", "1"},
                                     {"1", ""},
                                     {"12", "1"},
                                     {"a", "1"},
                                     {"1", "-"}}) {
    EXPECT_EQ(setup_answers(music, speed), "") << music << " " << speed;
  }
}

}  // namespace
}  // namespace hosts
