// The page record as the recorder makes it from what the layout tells it, page by page through
// the one page loop: the article and page, the lines' text, the inline pictures, the lines that
// wrapped, the link each line leads to, and where the next page starts.

#include "shell/page_record.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/screen_rig.h"

namespace shell {
namespace {

using vxtest::ScreenRig;

using vxtest::repeat;

// One page's record in a line per line that holds anything, then its ending.
std::vector<std::string> summary(const PageRecord& page) {
  std::vector<std::string> lines = {page.article + " \"" + page.title + "\" page " +
                                    std::to_string(page.page) + ", " +
                                    std::to_string(page.lines.size()) + " lines"};
  for (size_t i = 0; i < page.lines.size(); ++i) {
    const PageLine& line = page.lines[i];
    std::string s = std::to_string(i) + ": " + line.text();
    for (const PagePicture& p : line.pictures) {
      s += " [picture " + std::to_string(p.piece) + " at cell " + std::to_string(p.cell) + ", " +
           std::to_string(p.code_offset) + "]";
    }
    if (line.wrapped) {
      s += " [wrapped]";
    }
    if (line.link) {
      const char* kinds[] = {"article", "picture", "program"};
      s += " -> " + std::string(kinds[static_cast<int>(line.link->kind)]) + " " +
           line.link->target + " at " + std::to_string(line.link->code_offset);
      if (line.link->kind == LinkKind::kArticle) {
        s += " \"" + line.link->title + "\" in " + std::to_string(line.link->column_width);
      }
    }
    if (line.text().empty() && line.pictures.empty() && !line.link) {
      continue;
    }
    lines.push_back(s);
  }
  lines.push_back("next " +
                  (page.next_page_entry == article::kNoNextPage
                       ? std::string("none")
                       : std::to_string(page.next_page_entry)) +
                  (page.full_at ? ", full at " + std::to_string(*page.full_at) : ""));
  return lines;
}

struct RecordCase {
  const char* name;
  std::string text;
  uint16_t width;
  std::vector<std::vector<std::string>> pages;  // each page's summary
};
void PrintTo(const RecordCase& c, std::ostream* os) {
  *os << c.name;
}

class PageRecorderTest : public testing::TestWithParam<RecordCase> {};

TEST_P(PageRecorderTest, RecordsWhatTheLayoutPutsWhere) {
  const RecordCase& c = GetParam();
  ScreenRig rig;
  rig.put_fonts();
  rig.put_text(c.text);
  std::vector<std::vector<std::string>> pages;
  const size_t count = record_pages(
      {ScreenRig::kTextSegment, c.width, 0, nullptr, static_cast<uint16_t>(c.text.size()), "A.TXT",
       "Title"},
      [&](const article::PageSource& source, article::LayoutObserver& recorder) {
        rig.layout.trace_page(source, recorder);
      },
      [&](const PageRecord& page) {
        pages.push_back(summary(page));
        return true;
      });
  EXPECT_EQ(count, c.pages.size());
  EXPECT_EQ(pages, c.pages);
}

// clang-format off
// The texts read best as the bytes they are.
INSTANTIATE_TEST_SUITE_P(Pages, PageRecorderTest, testing::Values(
    // The first line's link records its line's start, 0, which is no link at all.
    RecordCase{"links_of_each_kind_and_one_at_offset_0",
               std::string("See\x06" "B.TXT\0\r\n"
                           "Wide\x07" "C.TXT\0\r\n"
                           "Look\x08" "P.LBM\0\r\n"
                           "Run\x05" "GAME\0\r\n", 49),
               38,
               {{"A.TXT \"Title\" page 0, 44 lines",
                 "0: See",
                 "1: Wide -> article C.TXT at 16 \"Wide\" in 80",
                 "2: Look -> picture P.LBM at 29",
                 "3: Run -> program GAME at 41",
                 "next none"}}},
    RecordCase{"inline_pictures_and_italics",
               std::string("A\x01\x03" "B\x02" "C\x02\r\n\x01\x07", 12),
               80,
               {{"A.TXT \"Title\" page 0, 22 lines",
                 "0: ABC [picture 3 at cell 1, 1]",
                 "1:  [picture 7 at cell 0, 9]",
                 "next none"}}},
    RecordCase{"a_wrapped_line",
               std::string(39, 'W') + "\r\nX",
               38,
               {{"A.TXT \"Title\" page 0, 44 lines",
                 "0: " + std::string(38, 'W') + " [wrapped]",
                 "1: W",
                 "2: X",
                 "next none"}}},
    RecordCase{"the_next_pages_entry",
               repeat("L\r\n", 22) + "M\r\n",
               80,
               {{"A.TXT \"Title\" page 0, 22 lines",
                 "0: L", "1: L", "2: L", "3: L", "4: L", "5: L", "6: L", "7: L", "8: L", "9: L",
                 "10: L", "11: L", "12: L", "13: L", "14: L", "15: L", "16: L", "17: L", "18: L",
                 "19: L", "20: L", "21: L",
                 "next 66, full at 66"},
                {"A.TXT \"Title\" page 1, 22 lines", "0: M", "next none"}}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace shell
