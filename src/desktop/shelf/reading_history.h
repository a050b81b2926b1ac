#pragma once
// The issues read before and, for each, where the reader was: kept in the user's state
// folder ($XDG_STATE_HOME/vellaxo/shelf) for the issue shelf (issue_shelf.h) and for going
// back to the page last shown. One line per issue, newest first:
//
//   KEY WHEN FOLDER CONTAINER [NAME TITLE WIDTH PAGE]
//
// KEY is the issue's key, the one kept program answers start with (ProgramConsent::issue_key: its
// folder's real path and its container's bytes), WHEN seconds since 1970, FOLDER,
// CONTAINER, NAME (the article's member) and TITLE (its title, code page bytes) in hex,
// since a path may hold any byte; WIDTH 38 or 80 and PAGE the page from 0. A line that
// does not read so is skipped; the file is bounded (kMaxIssues lines of bounded length,
// the oldest dropped) and written whole or not at all.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/place.h"

namespace desktop {

// Where in an issue the reader was.
using ReadingPlace = platform::Place;

struct ReadIssue {
  std::string key;
  int64_t when = 0;  // seconds since 1970, when last read
  std::filesystem::path folder;
  std::filesystem::path container;
  std::optional<ReadingPlace> place;  // none: not kept (or nothing past the intro)
  bool operator==(const ReadIssue&) const = default;
};

class ReadingHistory {
 public:
  static constexpr size_t kMaxIssues = 40;
  static constexpr size_t kMaxPathBytes = 4096;
  // kMaxIssues lines of the longest paths fit.
  static constexpr uint64_t kMaxFileBytes = 1024 * 1024;

  // The issues `text` holds; lines that are no entry, and entries past kMaxIssues, are left.
  static ReadingHistory parse(std::string_view text);
  std::string format() const;
  // The file at `path`; empty when it is missing, no regular file, too large or unreadable.
  static ReadingHistory load(const std::filesystem::path& path);
  // Writes the file whole or not at all (folders made as needed); false with `error`.
  bool save(const std::filesystem::path& path, std::string* error) const;

  // Newest first.
  const std::vector<ReadIssue>& issues() const { return issues_; }
  const ReadIssue* find(std::string_view key) const;
  // Puts `issue` first in place of the entry of its key, dropping the oldest beyond
  // kMaxIssues. An issue whose paths are too long to keep is not noted.
  void note(ReadIssue issue);

 private:
  std::vector<ReadIssue> issues_;
};

}  // namespace desktop
