// Whole runs of the reader on a small issue built in the test: start-up, navigation, the
// buttons, the endings and what they leave in the configuration file.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "shell/reader.h"
#include "support/synthetic_issue.h"
#include "support/test_machine.h"

namespace shell {
// A place by its article and page, in failure messages.
void PrintTo(const Place& place, std::ostream* os) {
  *os << place.name << " page " << place.page << " (" << place.column_width << " columns)";
}
}  // namespace shell

namespace {

using vxtest::article;

// The contents: a heading, links to A and B (two columns and one), a picture link and a
// program link, each on a line of its own.
constexpr char kContentsText[] =
    "Contents\r\n"
    "\t  \tArticle\tA  \x06"
    "A.TXT\0\r\n"
    "Article B\x07"
    "B.TXT\0\r\n"
    "A picture\x08"
    "PIC13.LBM\0\r\n"
    "A program\x05"
    "HELLO\0\r\n";
const std::string kContents(kContentsText, sizeof(kContentsText) - 1);

std::string long_article(int lines) {
  std::string s;
  for (int i = 0; i < lines; ++i) {
    s += "Line " + std::to_string(i) + "\r\n";
  }
  return s;
}

// A host's keeper of places: offers `offered` after the intro, notes each page shown.
struct KeptPlaces : shell::PlaceKeeper {
  std::optional<shell::Place> place_to_open_at() override { return opening; }
  std::optional<shell::Place> place_to_return_to() override { return offered; }
  std::optional<shell::Place> opening;
  void shown(const shell::Place& place) override { pages.push_back(place); }
  std::optional<shell::Place> offered;
  std::vector<shell::Place> pages;
};

struct ReaderRun {
  explicit ReaderRun(std::vector<uint8_t> config = {0, 0, 50}) {
    auto members = vxtest::base_members();
    members.push_back({"TARTALOM.TXT", article(std::string(kContents.data(), kContents.size()))});
    members.push_back({"A.TXT", article(long_article(50) + "Go B\x07"
                                                           "B.TXT\0\r\n")});
    const std::string b = std::string(
        "Plain B\r\nLine\r\nTo A\x06"
        "A.TXT\0\r\n",
        28);
    members.push_back({"B.TXT", article(b)});
    members.push_back({"PIC13.LBM", vxtest::make_picture(320, 200, 8, 3)});
    members.push_back({"THIRTEEN.CHRS", article("Thirteen\r\n")});
    t.write_container(members);
    if (!config.empty()) {
      t.dir.write("Vx.Cfg", config);
    }
    t.dir.write("HELLO", vxtest::bytes_of("#!/bin/sh\nexit 0\n"));
    std::filesystem::permissions(t.dir.path() / "HELLO", std::filesystem::perms::owner_all);
  }

  // Start-up with the button pressed while the intro picture waits for it.
  void start() {
    t.host.set_poll_hook([](platform::InputSink& input) { input.set_buttons(1); });
    reader.start_up();
    t.host.set_poll_hook(nullptr);
    t.machine.mouse_driver().host_set_buttons(0);
  }

  // The ending that `event` (or a fatal condition inside it) causes; -1 when none.
  int end_with(uint8_t event) {
    try {
      reader.handle_event(event);
    } catch (const platform::ProcessExit& e) {
      return e.status;
    }
    return -1;
  }

  uint8_t line_zone(int line, bool right = false) const {
    return static_cast<uint8_t>(line + 1 + (right ? 22 : 0));
  }

  vxtest::TestMachine t;
  KeptPlaces places;
  shell::Reader reader{t.machine, nullptr, nullptr, &places};
};

TEST(Reader, StartUpShowsTheContentsOnTheReaderScreen) {
  ReaderRun run;
  run.start();
  EXPECT_STREQ(run.reader.current_article().name, "TARTALOM.TXT");
  EXPECT_STREQ(run.reader.current_article().title, shell::kInitialTitle);
  EXPECT_EQ(run.t.machine.vga().mode(), 0x12);
  EXPECT_FALSE(run.reader.has_previous());
  const auto& states = run.reader.screen().button_states();
  EXPECT_EQ(states[0], 7) << "page 0: previous page disabled";
  EXPECT_EQ(states[2], 7) << "no article followed yet: back disabled";
  EXPECT_EQ(states[4], 7) << "no music device: music disabled";
  EXPECT_TRUE(run.t.host.pointer_visible());
  EXPECT_FALSE(run.reader.music().playing());
}

TEST(Reader, LinkTitleDropsLeadingBlanksAndInnerTabsAndKeepsTrailingSpaces) {
  ReaderRun run;
  run.start();
  run.reader.handle_event(run.line_zone(1));
  EXPECT_STREQ(run.reader.current_article().name, "A.TXT");
  EXPECT_STREQ(run.reader.current_article().title, "ArticleA  ");
  EXPECT_EQ(run.reader.current_article().column_width, 38);
  EXPECT_EQ(run.reader.current_article().page, 0);
  EXPECT_TRUE(run.reader.has_previous());
  EXPECT_EQ(run.reader.screen().button_states()[2], 0) << "back enabled";
}

TEST(Reader, BackSwapsAndTheSecondBackReturns) {
  ReaderRun run;
  run.start();
  run.reader.handle_event(run.line_zone(1));  // A, two columns
  run.reader.handle_event(0x81);              // A's second page
  run.reader.handle_event(0x82);              // back: contents
  EXPECT_STREQ(run.reader.current_article().name, "TARTALOM.TXT");
  run.reader.handle_event(0x82);  // back again: A where it was
  EXPECT_STREQ(run.reader.current_article().name, "A.TXT");
  EXPECT_EQ(run.reader.current_article().page, 2);
  EXPECT_STREQ(run.reader.current_article().title, "ArticleA  ");
  EXPECT_EQ(run.reader.current_article().column_width, 38);
}

// What the web page does when its address names an article.
TEST(Reader, OpenArticleActsAsALinkFromWhereTheReaderStands) {
  ReaderRun run;
  run.start();
  run.reader.open_article("B.TXT", "Article B", 80);
  EXPECT_STREQ(run.reader.current_article().name, "B.TXT");
  EXPECT_STREQ(run.reader.current_article().title, "Article B");
  EXPECT_EQ(run.reader.current_article().column_width, 80);
  EXPECT_STREQ(run.reader.previous_article().name, "TARTALOM.TXT");
  EXPECT_EQ(run.reader.screen().button_states()[2], 0) << "back enabled";
  // Too long a title is cut to the record's 38; a width other than 80 is two columns.
  run.reader.open_article("A.TXT", std::string(50, 'x'), 7);
  EXPECT_EQ(std::string(run.reader.current_article().title), std::string(38, 'x'));
  EXPECT_EQ(run.reader.current_article().column_width, 38);
  run.reader.handle_event(0x82);
  EXPECT_STREQ(run.reader.current_article().name, "B.TXT");
  // A name of 13 characters fills the record's field, as a link's does: that member opens
  // (its first 12 characters name none, which would end the reader with "File error.").
  EXPECT_NO_THROW(run.reader.open_article("THIRTEEN.CHRS", "Thirteen", 38));
  EXPECT_EQ(std::string(run.reader.current_article().name, 13), "THIRTEEN.CHRS");
}

TEST(Reader, GoesBackToAKeptPlaceAsALinkWouldOpenIt) {
  const struct Case {
    uint16_t asked;
    uint16_t page;                        // as the record keeps it: twice the page
  } cases[] = {{0, 0}, {1, 2}, {40, 2}};  // A has two pages: no step past the last
  for (const Case& c : cases) {
    SCOPED_TRACE("page " + std::to_string(c.asked));
    ReaderRun run;
    run.places.offered = shell::Place{"A.TXT", "Article A", 38, c.asked};
    run.start();
    EXPECT_STREQ(run.reader.current_article().name, "A.TXT");
    EXPECT_STREQ(run.reader.current_article().title, "Article A");
    EXPECT_EQ(run.reader.current_article().page, c.page);
    EXPECT_STREQ(run.reader.previous_article().name, "TARTALOM.TXT") << "back: the contents";
    EXPECT_EQ(run.reader.screen().button_states()[2], 0) << "the back button is enabled";
    ASSERT_FALSE(run.places.pages.empty());
    EXPECT_EQ(run.places.pages.front().name, "TARTALOM.TXT");  // the intro gave way to it
    EXPECT_EQ(run.places.pages.back(),
              (shell::Place{"A.TXT", "Article A", 38, static_cast<uint16_t>(c.page / 2)}));
    EXPECT_EQ(run.places.pages.size(), 2u) << "the pages before it are not shown";
    // The page table as paging there fills it.
    ReaderRun paged;
    paged.start();
    paged.reader.open_article("A.TXT", "Article A", 38);
    for (uint16_t p = 0; p < c.page / 2; ++p) {
      paged.reader.handle_event(0x81);
    }
    for (size_t entry = 0; entry <= c.page / 2 + 1u; ++entry) {
      EXPECT_EQ(run.reader.current_article().page_table[entry],
                paged.reader.current_article().page_table[entry])
          << entry;
    }
  }
  // A place named before the intro: the intro gives way to it, the contents never shown.
  {
    ReaderRun run;
    run.places.opening = shell::Place{"A.TXT", "Article A", 38, 1};
    run.start();
    EXPECT_STREQ(run.reader.current_article().name, "A.TXT");
    EXPECT_EQ(run.reader.current_article().page, 2);
    EXPECT_STREQ(run.reader.previous_article().name, "TARTALOM.TXT");
    EXPECT_EQ(run.reader.screen().button_states()[2], 0) << "the back button is enabled";
    EXPECT_EQ(run.places.pages, (std::vector<shell::Place>{{"A.TXT", "Article A", 38, 1}}));
    run.reader.handle_event(0x82);
    EXPECT_STREQ(run.reader.current_article().name, "TARTALOM.TXT");
  }
  // The article on screen (the contents) is not opened again: nothing comes behind the back
  // button.
  ReaderRun run;
  run.places.offered = shell::Place{"TARTALOM.TXT", "", 38, 0};
  run.start();
  EXPECT_STREQ(run.reader.current_article().title, shell::kInitialTitle);
  EXPECT_FALSE(run.reader.has_previous());
  EXPECT_NE(run.reader.screen().button_states()[2], 0) << "the back button stays disabled";
}

TEST(Reader, AFurtherLinkReplacesThePreviousArticle) {
  ReaderRun run;
  run.start();
  run.reader.handle_event(run.line_zone(1));  // A
  run.reader.handle_event(0x82);              // contents
  run.reader.handle_event(run.line_zone(2));  // B, one column
  EXPECT_EQ(run.reader.current_article().column_width, 80);
  run.reader.handle_event(0x82);  // contents; back now leads to B
  EXPECT_STREQ(run.reader.current_article().name, "TARTALOM.TXT");
  EXPECT_STREQ(run.reader.previous_article().name, "B.TXT");
}

TEST(Reader, PageButtonsStepOnlyWhereThereIsAPage) {
  ReaderRun run;
  run.start();
  run.reader.handle_event(run.line_zone(1));  // A: 51 lines in two columns of 22: two pages
  run.reader.handle_event(0x80);
  EXPECT_EQ(run.reader.current_article().page, 0) << "no page before page 0";
  run.reader.handle_event(0x81);
  EXPECT_EQ(run.reader.current_article().page, 2);
  EXPECT_EQ(run.reader.screen().button_states()[0], 0);
  EXPECT_EQ(run.reader.screen().button_states()[1], 7) << "the last page";
  run.reader.handle_event(0x81);
  EXPECT_EQ(run.reader.current_article().page, 2) << "no page after the last";
  run.reader.handle_event(0x80);
  EXPECT_EQ(run.reader.current_article().page, 0);
}

TEST(Reader, SchemeButtonCyclesAndQuitWritesTheSchemeBack) {
  ReaderRun run;
  run.start();
  for (int i = 0; i < 3; ++i) {
    run.reader.handle_event(0x83);
  }
  EXPECT_EQ(run.reader.scheme_index(), 0) << "three presses come back";
  run.reader.handle_event(0x83);
  run.reader.handle_event(0x83);
  run.reader.handle_event(0x85);  // the sixth button does nothing
  EXPECT_EQ(run.reader.scheme_index(), 2);
  run.t.host.clear_text();
  EXPECT_EQ(run.end_with(0x86), 0);
  EXPECT_EQ(run.t.host.text(), "Have a nice DOS (or other system) at least 7.0");
  EXPECT_EQ(run.t.dir.read("Vx.Cfg"), (std::vector<uint8_t>{2, 0, 50}));
  EXPECT_EQ(run.t.machine.vga().mode(), 0x03);
}

TEST(Reader, ADamagedSchemeComesBackToZeroAtTheFirstPress) {
  ReaderRun run({7, 0, 50});
  run.start();
  run.reader.handle_event(0x83);
  EXPECT_EQ(run.reader.scheme_index(), 0);
}

TEST(Reader, PictureLinkReturnsToTheSameArticleAndPage) {
  ReaderRun run;
  run.start();
  run.t.machine.set_mouse_position(200, 300);
  run.t.host.set_poll_hook([](platform::InputSink& input) { input.set_buttons(1); });
  run.reader.handle_event(run.line_zone(3));
  run.t.host.set_poll_hook(nullptr);
  const auto& modes = run.t.host.modes_set();
  ASSERT_GE(modes.size(), 2u);
  EXPECT_EQ(modes[modes.size() - 2], 0x13);
  EXPECT_EQ(modes.back(), 0x12);
  EXPECT_STREQ(run.reader.current_article().name, "TARTALOM.TXT");
  const auto pos = run.t.machine.mouse_driver().status();
  EXPECT_EQ(pos.x, 200);
  EXPECT_EQ(pos.y, 300);
}

TEST(Reader, ProgramLinkRunsThePathAndPutsThePointerBack) {
  ReaderRun run;
  run.start();
  run.t.machine.set_mouse_position(123, 234);
  run.reader.handle_event(run.line_zone(4));
  ASSERT_EQ(run.t.host.programs_run().size(), 1u);
  EXPECT_EQ(run.t.host.programs_run()[0].filename(), "HELLO");
  const auto pos = run.t.machine.mouse_driver().status();
  EXPECT_EQ(pos.x, 123);
  EXPECT_EQ(pos.y, 234);
  EXPECT_TRUE(run.t.host.pointer_visible());
  EXPECT_FALSE(run.reader.screen().button_states()[0] == 0);
}

// The host asks while the page is still shown (before the fade), naming the program and the
// folder; a "no" runs nothing and rebuilds the screen as after a program that cannot run.
TEST(Reader, TheQuestionComesOverThePageAndANoRunsNothing) {
  ReaderRun run;
  run.start();
  run.t.machine.set_mouse_position(123, 234);
  bool page_shown = false;
  run.t.host.set_program_answer([&](const hosts::ProgramQuestion& question) {
    const auto& pixels = run.t.host.frame_pixels();
    page_shown = std::any_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p != 0; });
    EXPECT_EQ(question.program, "HELLO");
    EXPECT_EQ(question.folder, std::filesystem::canonical(run.t.dir.path()).string());
    return false;
  });
  run.reader.handle_event(run.line_zone(4));
  EXPECT_TRUE(page_shown);
  EXPECT_EQ(run.t.host.program_questions().size(), 1u);
  EXPECT_TRUE(run.t.host.programs_run().empty());
  EXPECT_EQ(run.t.machine.dos().last_exec_status(), 0);
  const auto pos = run.t.machine.mouse_driver().status();
  EXPECT_EQ(pos.x, 123);
  EXPECT_EQ(pos.y, 234);
  EXPECT_TRUE(run.t.host.pointer_visible());
  EXPECT_EQ(run.t.machine.vga().mode(), 0x12);
}

TEST(Reader, HeldButtonFollowsTheLinkUnderThePointerOnTheNewPage) {
  // The press on the contents' line 2 opens B; the button is still down on B's line 2,
  // which links to A, so A opens too; A's line 2 carries no link, so it stays.
  ReaderRun run;
  run.start();
  int polls = 0;
  run.t.host.set_poll_hook([&](platform::InputSink& input) {
    input.move_pointer(10, 48 + 16 * 2 + 2);  // left half of line 2
    input.set_buttons(1);
    if (++polls == 200) {
      input.request_quit();
    }
  });
  try {
    run.reader.run();
  } catch (const platform::ProcessExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_STREQ(run.reader.current_article().name, "A.TXT");
  EXPECT_STREQ(run.reader.previous_article().name, "B.TXT");
}

TEST(Reader, FatalMessageBeforeTheConfigurationIsReadLeavesTheFileAlone) {
  ReaderRun run({1, 0, 50});
  auto members = vxtest::base_members();
  members.erase(members.begin() + 1);  // no VX.CHR
  run.t.write_container(members);
  try {
    run.reader.start_up();
    FAIL() << "the start-up should have ended";
  } catch (const platform::ProcessExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(run.t.host.text(), "File error.");
  EXPECT_EQ(run.t.dir.read("Vx.Cfg"), (std::vector<uint8_t>{1, 0, 50}));
  EXPECT_EQ(run.t.machine.dos().memory().block_count_owned(), 1u) << "VX.PIC released";
}

TEST(Reader, MissingArticleAfterTheConfigurationWritesTheScheme) {
  ReaderRun run({2, 0, 50});
  auto members = vxtest::base_members();
  run.t.write_container(members);  // no TARTALOM.TXT
  try {
    run.reader.start_up();
    FAIL() << "the start-up should have ended";
  } catch (const platform::ProcessExit&) {
  }
  EXPECT_EQ(run.t.host.text(), "File error.");
  EXPECT_EQ(run.t.dir.read("Vx.Cfg"), (std::vector<uint8_t>{2, 0, 50}));
  EXPECT_EQ(run.t.machine.dos().memory().block_count_owned(), 1u) << "everything released";
}

TEST(Reader, NoMouseDriverEndsWithMessageTwo) {
  platform::MachineConfig config;
  config.mouse_installed = false;
  vxtest::TestMachine t(config);
  t.dir.write("Vx.Cfg", {0, 0, 50});
  shell::Reader reader(t.machine);
  EXPECT_THROW(reader.start_up(), platform::ProcessExit);
  EXPECT_EQ(t.host.text(), "Not installed mouse driver.");
}

}  // namespace
