// The text the reader shows, as a host's copy, speech and keyboard focus get it, on the demo
// issue: the keyboard focus's order over each page's links, the picture's name and caption,
// and the whole article the reader traces without touching what it holds.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "desktop/link_focus.h"
#include "shell/reader.h"
#include "shell/shown_pages.h"
#include "support/test_machine.h"

namespace {

namespace fs = std::filesystem;

struct DemoRun {
  DemoRun() {
    fs::copy_file(fs::path(VX_ISSUE_DIR) / "Vx#4.exe", t.dir.path() / "Vx#4.exe");
    t.dir.write("Vx.Cfg", {0, 0, 220});
    t.host.set_poll_hook([](platform::InputSink& input) { input.set_buttons(1); });
    reader.start_up();  // the button goes on from the intro
    t.host.set_poll_hook(nullptr);
    t.machine.mouse_driver().host_set_buttons(0);
  }
  vxtest::TestMachine t;
  shell::ShownPages shown;
  shell::Reader reader{t.machine, &shown, &shown};
};

struct FocusCase {
  const char* name;
  const char* article;  // empty: the contents
  const char* title;
  uint16_t column_width;
  bool forward;            // Tab or Shift+Tab
  std::vector<int> zones;  // the zones the presses focus, one press each
  const char* first_link;  // the text of the link the focus starts on
};
void PrintTo(const FocusCase& c, std::ostream* os) {
  *os << c.name;
}

class link_focus_order : public testing::TestWithParam<FocusCase> {};

TEST_P(link_focus_order, follows_reading_order_and_wraps) {
  const FocusCase& c = GetParam();
  DemoRun run;
  if (*c.article != '\0') {
    run.reader.open_article(c.article, c.title, c.column_width);
  }
  const platform::ShownView& view = run.shown.view();
  ASSERT_FALSE(view.links.empty());
  EXPECT_EQ(view.links.front().text, c.first_link);
  desktop::LinkFocus focus;
  focus.view_shown(view);
  std::vector<int> zones;
  for (size_t i = 0; i < c.zones.size(); ++i) {
    zones.push_back(focus.step(view, c.forward));
  }
  EXPECT_EQ(zones, c.zones);
}

// clang-format off
// One case a line: the zones read best as a row.
INSTANTIATE_TEST_SUITE_P(Demo, link_focus_order, testing::Values(
    FocusCase{"contents_tab_both_columns_and_round", "", "", 38, true,
              {6, 7, 8, 9, 13, 17, 18, 19, 20, 24, 25, 26, 30, 31, 6}, "How to use the reader"},
    FocusCase{"contents_shift_tab_starts_first_then_goes_back", "", "", 38, false,
              {6, 31, 30}, "How to use the reader"},
    FocusCase{"gallery_picture_links", "GALLERY.TXT", "The picture gallery", 38, true,
              {12, 13, 14, 15, 19, 36, 12}, "The intro, again"}),
    [](const testing::TestParamInfo<FocusCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ShownPages, NewPageStartsOnItsFirstLinkAndTheSamePageKeepsTheFocus) {
  DemoRun run;
  desktop::LinkFocus focus;
  focus.view_shown(run.shown.view());
  focus.step(run.shown.view(), true);
  focus.step(run.shown.view(), true);
  EXPECT_EQ(focus.focused(run.shown.view()), 7);
  run.reader.show_article();  // the same page again, as after a picture
  focus.view_shown(run.shown.view());
  EXPECT_EQ(focus.focused(run.shown.view()), 7);
  run.reader.open_article("GALLERY.TXT", "The picture gallery", 38);
  focus.view_shown(run.shown.view());
  EXPECT_EQ(focus.focused(run.shown.view()), 12);
}

TEST(ShownPages, PictureIsItsNameAndItsLinksText) {
  DemoRun run;
  std::string during;
  run.t.host.set_poll_hook([&](platform::InputSink& input) {
    if (run.shown.view().picture) {
      during = run.shown.view().text;
    }
    input.set_buttons(1);
  });
  run.reader.handle_event(25);  // "The intro picture again"
  EXPECT_EQ(during, "BEGIN.LBM\nThe intro picture again");
  EXPECT_FALSE(run.shown.view().picture);  // the page is back
}

TEST(Reader, WholeArticleIsTracedWithoutTouchingWhatItHolds) {
  DemoRun run;
  run.reader.open_article("GALLERY.TXT", "The picture gallery", 38);
  const article::LinkTable links = run.reader.layout().links();
  const shell::ArticleState before = run.reader.current_article();
  const std::string page = run.shown.view().text;
  const std::string whole = run.reader.whole_article();
  EXPECT_EQ(whole.rfind("The picture gallery\n\n1. oldal\nTHE PICTURE GALLERY\n", 0), 0u) << whole;
  EXPECT_NE(whole.find("\n" + page + "\n"), std::string::npos);
  EXPECT_EQ(run.reader.layout().links(), links);
  EXPECT_EQ(run.reader.current_article().page_table, before.page_table);
  EXPECT_EQ(run.shown.view().text, page);
}

}  // namespace
