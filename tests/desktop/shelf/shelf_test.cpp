// The issue shelf's parts: Tab completion of the path line (complete_path), the file of the
// issues read and their places (ReadingHistory) with its limits, and the shelf's keys and
// clicks (IssueShelf).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "desktop/shelf/issue_shelf.h"
#include "desktop/shelf/path_completion.h"
#include "desktop/shelf/reading_history.h"
#include "support/test_machine.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

}  // namespace

// An issue read, by its key and folder, in failure messages.
void PrintTo(const ReadIssue& issue, std::ostream* os) {
  *os << issue.key.substr(issue.key.size() > 4 ? issue.key.size() - 4 : 0) << " in "
      << issue.folder.string().substr(0, 40);
}

namespace {

TEST(complete_path, CompletesFolderNamesOnly) {
  vxtest::TempDir dir;
  const fs::path home = dir.path() / "home";
  const fs::path base = dir.path() / "base";
  for (const char* folder : {"Magazines", "Mags", "Music", "issue", ".hidden"}) {
    fs::create_directories(home / folder);
  }
  fs::create_directories(base / "subfolder");
  std::ofstream(home / "Manual.txt") << "a file, never completed";
  fs::create_directory_symlink(home / "Music", home / "Linked");
  const std::string abs = home.string();
  const struct Case {
    std::string typed;
    std::string text;
    std::vector<std::string> choices;
  } cases[] = {
      {"~/Mu", "~/Music/", {}},
      {"~/Mag", "~/Mag", {"Magazines", "Mags"}},
      {"~/Ma", "~/Mag", {"Magazines", "Mags"}},  // the file Manual.txt is no folder
      {"~/Li", "~/Linked/", {}},                 // a link to a folder is one
      {"~/.h", "~/.hidden/", {}},                // hidden only when asked for
      {"~", "~/", {"Linked", "Magazines", "Mags", "Music", "issue"}},
      {"~/Manual", "~/Manual", {}},
      {"~/nowhere/x", "~/nowhere/x", {}},
      {abs + "/is", abs + "/issue/", {}},
      {"sub", "subfolder/", {}},  // from the folder the reader started in
      {"", "subfolder/", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("typed: \"" + c.typed + "\"");
    const Completion completion = complete_path(c.typed, home, base);
    EXPECT_EQ(completion.text, c.text);
    EXPECT_EQ(completion.choices, c.choices);
  }
}

ReadIssue issue_number(int n) {
  char key[33];
  std::snprintf(key, sizeof key, "%032x", n);
  return {key, 1000 + n, "/issues/" + std::to_string(n),
          "/issues/" + std::to_string(n) + "/Vx#4.exe",
          ReadingPlace{"READER.TXT", "How to use the reader", 80, static_cast<uint16_t>(n % 3)}};
}

TEST(ReadingHistory, KeepsTheNewestIssuesOnly) {
  ReadingHistory history;
  for (int n = 0; n < static_cast<int>(ReadingHistory::kMaxIssues) + 10; ++n) {
    history.note(issue_number(n));
  }
  history.note(issue_number(20));  // read again: first, and once
  ASSERT_EQ(history.issues().size(), ReadingHistory::kMaxIssues);
  EXPECT_EQ(history.issues()[0], issue_number(20));
  EXPECT_EQ(history.issues()[1], issue_number(49));
  EXPECT_EQ(history.issues().back(), issue_number(10));  // 0 to 9 dropped, the oldest
  EXPECT_EQ(history.find(issue_number(5).key), nullptr);
  // The fullest file fits the bound that reading puts on it.
  ReadingHistory full;
  for (int n = 0; n < static_cast<int>(ReadingHistory::kMaxIssues); ++n) {
    ReadIssue issue = issue_number(n);
    issue.folder = "/" + std::string(ReadingHistory::kMaxPathBytes - 1, 'f');
    issue.container = "/" + std::string(ReadingHistory::kMaxPathBytes - 1, 'c');
    issue.place->title = std::string(38, '\xFF');
    full.note(issue);
  }
  EXPECT_LE(full.format().size(), ReadingHistory::kMaxFileBytes);
  EXPECT_EQ(ReadingHistory::parse(full.format()).issues(), full.issues());
  // Paths longer than that are not kept at all.
  ReadIssue longer = issue_number(99);
  longer.folder = "/" + std::string(ReadingHistory::kMaxPathBytes, 'f');
  full.note(longer);
  EXPECT_EQ(full.find(longer.key), nullptr);
}

TEST(ReadingHistory, ReadsTheGoodLinesOfADamagedFile) {
  ReadIssue odd = issue_number(7);
  odd.folder = "/with\nline end and \xFF";  // any byte of a path survives
  odd.place = ReadingPlace{"KEYS.TXT", "Tartalomjegyz\x82k", 38, 62};
  ReadIssue bare = issue_number(8);
  bare.place.reset();
  ReadingHistory good;
  good.note(bare);
  good.note(odd);
  const std::string line_odd = good.format().substr(good.format().find('\n') + 1);
  const std::string lines = line_odd;  // both lines, newest first
  const std::string first = lines.substr(0, lines.find('\n') + 1);
  const struct Case {
    const char* name;
    std::string text;
    size_t issues;
  } cases[] = {
      {"whole", good.format(), 2},
      {"cut in its last line", good.format().substr(0, good.format().size() - 10), 1},
      {"binary garbage", std::string("\x00\x01\xFF\n\x7F garbage\n", 14) + first, 1},
      {"upper-case hex", "ABCDEF" + first.substr(6), 0},
      {"odd hex", first.substr(0, 40) + "f" + first.substr(40), 0},
      {"width 40", first.substr(0, first.rfind(" 38 ")) + " 40 62\n", 0},
      {"page 63", first.substr(0, first.rfind(' ')) + " 63\n", 0},
      {"no place, short", first.substr(0, first.find(' ', 40)) + "\n", 0},
      {"a field too many", first.substr(0, first.size() - 1) + " 1\n", 0},
      {"the same issue twice", first + first, 1},
      {"empty", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadingHistory read = ReadingHistory::parse(c.text);
    EXPECT_EQ(read.issues().size(), c.issues);
    if (c.issues > 0) {
      EXPECT_EQ(read.issues()[0], odd);
    }
  }
}

TEST(ReadingHistory, LoadsNothingFromWhatIsNoHistoryFile) {
  vxtest::TempDir dir;
  ReadingHistory history;
  history.note(issue_number(1));
  std::string error;
  ASSERT_TRUE(history.save(dir.path() / "state" / "shelf", &error)) << error;
  EXPECT_EQ(ReadingHistory::load(dir.path() / "state" / "shelf").issues(), history.issues());
  EXPECT_TRUE(ReadingHistory::load(dir.path() / "missing").issues().empty());
  EXPECT_TRUE(ReadingHistory::load(dir.path() / "state").issues().empty());  // a folder
  {
    std::ofstream huge(dir.path() / "huge");
    huge << history.format() << std::string(ReadingHistory::kMaxFileBytes, '#');
  }
  EXPECT_TRUE(ReadingHistory::load(dir.path() / "huge").issues().empty());
  // Where no file can be written, saving says so and leaves nothing behind.
  EXPECT_FALSE(history.save(dir.path() / "huge" / "shelf", &error));
  EXPECT_FALSE(error.empty());
}

TEST(IssueShelf, OpensByKeysAndClicksAndBrowses) {
  vxtest::TempDir dir;
  const fs::path home = dir.path() / "home";
  fs::create_directories(home / "issues" / "demo");
  std::ofstream(home / "issues" / "demo" / "VX#4.EXE") << "MZ";
  const std::vector<ShelfEntry> entries = {
      {"Newest", "2026-12-13 20:01", "/a", "/a/Vx#4.exe", true},
      {"Older", "2026-12-12 10:00", "/b", "/b/Vx#4.exe", false},
  };
  {
    IssueShelf shelf(entries, home, dir.path(), "", "Vx#4.exe");
    shelf.key(ShelfKey::kDown);
    shelf.key(ShelfKey::kEnter);
    EXPECT_EQ(shelf.chosen(), fs::path("/b/Vx#4.exe"));
    shelf.refuse("gone");  // the check said no: choosing again
    EXPECT_EQ(shelf.chosen(), std::nullopt);
    shelf.click(IssueShelf::kFirstIssueRow, 10);
    EXPECT_EQ(shelf.chosen(), fs::path("/a/Vx#4.exe"));
  }
  {
    // Browsing from the home folder: into issues/ by a click, demo/ by keys, then open.
    IssueShelf shelf({}, home, dir.path(), "", "Vx#4.exe");
    EXPECT_EQ(shelf.browsed(), home);
    EXPECT_EQ(shelf.folders(), (std::vector<std::string>{"..", "issues"}));
    shelf.click(IssueShelf::kFirstFolderRow + 1, 4);
    EXPECT_EQ(shelf.line(), (home / "issues").string() + "/");
    shelf.key(ShelfKey::kDown);  // past ".." to demo
    shelf.key(ShelfKey::kEnter);
    EXPECT_EQ(shelf.browsed(), home / "issues" / "demo");
    EXPECT_TRUE(folder_holds(shelf.browsed(), "Vx#4.exe"));  // as DOS matches names
    EXPECT_FALSE(folder_holds(home / "issues", "Vx#4.exe"));
    shelf.click(IssueShelf::kLineRow, IssueShelf::kOpenColumn);
    EXPECT_EQ(shelf.chosen(), home / "issues" / "demo" / "");
  }
  {
    // Typed and completed, relative to the start folder; Backspace; Esc closes.
    IssueShelf shelf({}, home, home, "", "Vx#4.exe");
    shelf.type("iss\n");
    shelf.key(ShelfKey::kTab);
    EXPECT_EQ(shelf.line(), "issues/");
    shelf.key(ShelfKey::kBackspace);
    EXPECT_EQ(shelf.line(), "issues");
    shelf.key(ShelfKey::kEnter);
    EXPECT_EQ(shelf.chosen(), home / "issues");
    // A file manager's address, pasted.
    IssueShelf pasted({}, home, home, "", "Vx#4.exe");
    pasted.type("file://" + (home / "issues").string() + "/my%20demo");
    EXPECT_EQ(pasted.line(), (home / "issues").string() + "/my demo");
    IssueShelf closing({}, home, home, "", "Vx#4.exe");
    closing.key(ShelfKey::kEscape);
    EXPECT_TRUE(closing.closed());
    EXPECT_EQ(closing.chosen(), std::nullopt);
  }
}

TEST(IssueShelf, LeadsToTheIssueOfAFolder) {
  vxtest::TempDir dir;
  const fs::path home = dir.path() / "home";
  fs::create_directories(home / "issues" / "demo");
  fs::create_directories(home / "issues" / "empty");
  std::ofstream(home / "issues" / "demo" / "VX#4.EXE") << "MZ";
  IssueShelf shelf({}, home, home, "", "Vx#4.exe");
  shelf.type("issues/");
  // A folder that holds an issue is marked among the others.
  hosts::TextScreen screen;
  shelf.draw(screen);
  const auto row_text = [&](int row) {
    std::string text;
    for (int column = 0; column < hosts::TextScreen::kColumns; ++column) {
      text += static_cast<char>(screen.cell(row, column).character);
    }
    return text;
  };
  EXPECT_EQ(shelf.folders(), (std::vector<std::string>{"..", "demo", "empty"}));
  EXPECT_NE(row_text(IssueShelf::kFirstFolderRow + 1).find("demo/  (holds an issue)"),
            std::string::npos);
  EXPECT_EQ(row_text(IssueShelf::kFirstFolderRow + 2).find("(holds"), std::string::npos);
  // Going into it puts the focus on its container, not on "..": Enter opens the issue.
  shelf.key(ShelfKey::kDown);
  shelf.key(ShelfKey::kDown);
  shelf.key(ShelfKey::kEnter);
  EXPECT_EQ(shelf.browsed(), home / "issues" / "demo");
  EXPECT_EQ(shelf.issue_here(), "VX#4.EXE");
  EXPECT_EQ(shelf.focused_row(), 0);
  shelf.key(ShelfKey::kEnter);
  EXPECT_EQ(shelf.chosen(), home / "issues" / "demo" / "VX#4.EXE");
  // A folder without one: the focus on "..", as before.
  IssueShelf other({}, home, home, "", "Vx#4.exe");
  other.type("issues/");
  other.key(ShelfKey::kEnd);
  other.key(ShelfKey::kEnter);
  EXPECT_EQ(other.browsed(), home / "issues" / "empty");
  EXPECT_EQ(other.issue_here(), std::nullopt);
  EXPECT_EQ(other.focused_row(), 0);
  EXPECT_EQ(other.folders().front(), "..");
}

TEST(IssueShelf, AnEditOfTheLineTakesTheOldMessageAway) {
  vxtest::TempDir dir;
  const fs::path home = dir.path() / "home";
  fs::create_directories(home / "demo");
  std::ofstream(home / "demo" / "Vx#4.exe") << "MZ";
  IssueShelf shelf({}, home, home, "", "Vx#4.exe");
  shelf.type("nowhere");
  shelf.key(ShelfKey::kEnter);
  shelf.refuse("nowhere: no issue here");
  EXPECT_EQ(shelf.message(), "nowhere: no issue here");
  // A good path pasted over it: the old word goes at once, and the line is said to open.
  for (int i = 0; i < 7; ++i) {
    shelf.key(ShelfKey::kBackspace);
  }
  EXPECT_EQ(shelf.message(), "");
  shelf.refuse("again no issue here");
  shelf.type((home / "demo").string());
  EXPECT_EQ(shelf.message(), "The line names an issue: Enter opens it.");
  shelf.key(ShelfKey::kBackspace);  // ".../dem": nothing to say
  EXPECT_EQ(shelf.message(), "");
  IssueShelf container({}, home, home, "", "Vx#4.exe");
  container.type((home / "demo" / "Vx#4.exe").string());
  EXPECT_EQ(container.message(), "The line names an issue: Enter opens it.");
}

TEST(names_issue, TheContainerOrItsFolderByAnyName) {
  vxtest::TempDir dir;
  const fs::path issue = dir.path() / "demo";
  fs::create_directories(issue / "sub");
  fs::create_directories(dir.path() / "other");
  std::ofstream(issue / "Vx#4.exe") << "MZ";
  std::ofstream(dir.path() / "other" / "Vx#4.exe") << "MZ";
  fs::create_directory_symlink(issue, dir.path() / "link");
  const fs::path container = issue / "Vx#4.exe";
  EXPECT_TRUE(names_issue(container, container));
  EXPECT_TRUE(names_issue(issue, container));
  EXPECT_TRUE(names_issue(issue / "sub" / "..", container));
  EXPECT_TRUE(names_issue(dir.path() / "link" / "Vx#4.exe", container));
  EXPECT_TRUE(names_issue(dir.path() / "link", container));
  EXPECT_FALSE(names_issue(dir.path() / "other", container));
  EXPECT_FALSE(names_issue(dir.path() / "other" / "Vx#4.exe", container));
  EXPECT_FALSE(names_issue(issue / "sub", container));
  EXPECT_FALSE(names_issue(dir.path() / "gone", container));
  EXPECT_FALSE(names_issue(issue, fs::path()));
}

}  // namespace
}  // namespace desktop
