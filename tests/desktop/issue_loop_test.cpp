// The desktop run's units that main.cpp once held: finding the issue a path names, the line
// a failed run ends with, and where the user was, kept in the file of issues read.

#include <cctype>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "container/container.h"
#include "container/fatal.h"
#include "desktop/ending_report.h"
#include "desktop/issue_finder.h"
#include "desktop/program_consent.h"
#include "desktop/reading_places.h"
#include "desktop/shelf/reading_history.h"
#include "tools/rig/scratch_folder.h"

namespace desktop {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& path) {
  std::ofstream(path) << "x";
}

TEST(find_issue, NamesTheFolderOrItsContainerOrSaysWhy) {
  rig::ScratchFolder scratch;
  const fs::path issue = scratch.path() / "issue";
  const fs::path other = scratch.path() / "other";
  fs::create_directories(issue);
  fs::create_directories(other);
  std::string lower(container::kContainerFile);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  touch(issue / lower);  // the container, found in any case of its letters
  touch(issue / "README");
  struct Case {
    std::string name;
    std::string path;
    bool found;
    bool no_issue_here;
    std::string error_part;
  };
  const Case cases[] = {
      {"the folder", issue.string(), true, false, ""},
      {"the folder with a slash", issue.string() + "/", true, false, ""},
      {"the container", (issue / lower).string(), true, false, ""},
      {"another file", (issue / "README").string(), false, true, "is not an issue's container"},
      {"a folder without one", other.string(), false, true, "holds no"},
      {"nothing there", (scratch.path() / "gone").string(), false, false, "no such folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FoundIssue found = find_issue(c.path);
    EXPECT_EQ(found.error.empty(), c.found) << found.error;
    EXPECT_EQ(found.no_issue_here, c.no_issue_here);
    EXPECT_NE(found.error.find(c.error_part), std::string::npos) << found.error;
    if (c.found) {
      EXPECT_EQ(found.folder, issue);
      EXPECT_EQ(found.container, issue / lower);
      EXPECT_EQ(why_no_issue(c.path), std::nullopt);
    } else {
      EXPECT_EQ(found.error.rfind("vellaxo: ", 0), 0u);
      const std::optional<std::string> why = why_no_issue(c.path);
      ASSERT_TRUE(why);
      EXPECT_EQ(why->rfind("vellaxo", 0), std::string::npos);
      EXPECT_NE(why->back(), '\n');
    }
  }
}

TEST(ending_line, NamesTheFileOnlyWhenTheRunFailed) {
  const fs::path folder = "/nowhere/issue";
  const fs::path container = folder / "VX.DAT";
  using Ending = shell::Reader::Ending;
  struct Case {
    std::string name;
    std::optional<Ending> ending;
    int status;
    std::string line;
  };
  const Case cases[] = {
      {"goodbye", Ending{container::kMsgGoodbye, ""}, 0, ""},
      {"a fatal message with its cause", Ending{container::kMsgFileError, "missing member A.TXT"},
       1, "vellaxo: /nowhere/issue/VX.DAT: missing member A.TXT\n"},
      {"the setup's file not kept", std::nullopt, 0,
       "vellaxo: /nowhere/issue/Vx.Cfg: cannot be created or written\n"},
      {"the setup abandoned", std::nullopt, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ending_line(c.ending, c.status, container, folder), c.line);
  }
}

TEST(ReadingPlaces, OffersThePlaceKeptOnceAndKeepsEachPageShown) {
  rig::ScratchFolder scratch;
  const fs::path file = scratch.path() / "state" / "shelf";
  const std::string key(32, 'a');  // a key as ProgramConsent::issue_key makes it: 32 hex digits
  const desktop::ReadIssue issue{key, 0, scratch.path(), scratch.path() / "VX.DAT", std::nullopt};
  const shell::Place page3{"A.TXT", "The first", 38, 2};
  std::vector<std::vector<std::string>> offers;
  bool go_back = true;
  const auto offer = [&](const std::vector<std::string>& lines) {
    offers.push_back(lines);
    return go_back;
  };
  const auto clock = [] { return int64_t{1700000000}; };
  {
    ReadingPlaces first(file, issue, true, offer, clock);
    EXPECT_EQ(first.place_to_return_to(), std::nullopt);  // nothing kept yet
    first.shown(page3);
    // Written when the reader next waits for the user (or at the end), not at the page turn.
    ASSERT_TRUE(desktop::ReadingHistory::load(file).find(key));
    EXPECT_EQ(desktop::ReadingHistory::load(file).find(key)->place, std::nullopt);
    first.save_pending();
    EXPECT_EQ(desktop::ReadingHistory::load(file).find(key)->place, page3);
    first.shown(shell::Place{"B.TXT", "The second", 38, 0});
    first.shown(page3);  // the end: written once more, with the page shown last
  }
  const desktop::ReadingHistory history = desktop::ReadingHistory::load(file);
  const desktop::ReadIssue* kept = history.find(key);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->place, page3);
  EXPECT_EQ(kept->when, 1700000000);
  {
    ReadingPlaces again(file, issue, true, offer, clock);
    EXPECT_EQ(again.place_to_return_to(), page3);
    EXPECT_EQ(again.place_to_return_to(), std::nullopt);  // offered once
    ASSERT_EQ(offers.size(), 1u);
    EXPECT_EQ(offers[0][0], "You were reading \"The first\", page 3.");
  }
  go_back = false;
  {
    ReadingPlaces declined(file, issue, true, offer, clock);
    EXPECT_EQ(declined.place_to_return_to(), std::nullopt);
    declined.shown({shell::kContentsName, "", 38, 0});
  }
  {
    // At the contents' first page already: nothing to offer.
    ReadingPlaces at_contents(file, issue, true, offer, clock);
    EXPECT_EQ(at_contents.place_to_return_to(), std::nullopt);
    EXPECT_EQ(offers.size(), 2u);
  }
  {
    // With `resume` off the place is neither offered nor kept.
    ReadingPlaces off(file, issue, false, offer, clock);
    EXPECT_EQ(off.place_to_return_to(), std::nullopt);
    off.shown(page3);
  }
  EXPECT_EQ(offers.size(), 2u);
  const desktop::ReadingHistory after = desktop::ReadingHistory::load(file);
  ASSERT_TRUE(after.find(key));
  EXPECT_EQ(after.find(key)->place, std::nullopt);
}

TEST(ReadingPlaces, EntersTheIssueAtTheFirstWaitForTheUserUnderTheSameKey) {
  // The key (a hash of the whole container) is made, and the file written, only once the
  // reader first waits for the user, after its first frame: not as it starts.
  rig::ScratchFolder scratch;
  const fs::path file = scratch.path() / "state" / "shelf";
  const fs::path container = scratch.path() / "VX.DAT";
  touch(container);
  const ProgramIssue of{scratch.path(), container};
  const std::string key = ProgramConsent::issue_key(of);
  const shell::Place page3{"A.TXT", "The first", 38, 2};
  {
    desktop::ReadingHistory before;
    before.note({key, 1600000000, scratch.path(), container, page3});
    ASSERT_TRUE(before.save(file, nullptr));
  }
  int keys_made = 0;
  const auto clock = [] { return int64_t{1700000000}; };
  std::vector<std::string> offered;
  {
    ReadingPlaces places(
        file, {std::string(), 0, scratch.path(), container, std::nullopt}, true,
        [&](const std::vector<std::string>& lines) {
          offered = lines;
          return false;
        },
        clock,
        [&] {
          ++keys_made;
          return ProgramConsent::issue_key(of);
        });
    EXPECT_EQ(keys_made, 0);
    const desktop::ReadingHistory unchanged = desktop::ReadingHistory::load(file);
    ASSERT_TRUE(unchanged.find(key));
    EXPECT_EQ(unchanged.find(key)->when, 1600000000);  // not noted yet
    places.save_pending();                             // the first wait for the user
    EXPECT_EQ(keys_made, 1);
    const desktop::ReadingHistory history = desktop::ReadingHistory::load(file);
    const desktop::ReadIssue* entered = history.find(key);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->when, 1700000000);  // the same entry, noted again
    EXPECT_EQ(entered->place, page3);
    EXPECT_EQ(places.place_to_return_to(), std::nullopt);  // declined
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(offered[0], "You were reading \"The first\", page 3.");
    places.save_pending();
  }
  EXPECT_EQ(keys_made, 1);
  EXPECT_EQ(desktop::ReadingHistory::load(file).issues().size(), 1u);
}

}  // namespace
}  // namespace desktop
