#pragma once
// The issue shelf: the screen a host shows when the reader is started with no issue and on
// its shelf key from any page, drawn on the machine's text screen (80 x 25 cells) in the
// reader's own colours. From the top:
//
//   the issues read before (reading_history.h), newest first: the title of the article
//   last shown, when, the folder, and "(gone)" when the container is no longer there;
//   a line to type or paste a folder or container path, Tab completing folder names
//   (path_completion.h);
//   the folders of the line's folder (the home folder at first): a way to browse. When that
//   folder holds an issue, its container comes first; a folder that holds one is marked.
//
// Up and Down (PgUp, PgDn, Home, End) move over the issues, the line and the folders as one
// list; typing goes to the line. Enter opens the issue, opens the path on the line, opens
// the container listed, or goes into the folder (".." up one); going into a folder that
// holds an issue puts the focus on its container. Typing, pasting or deleting on the line
// takes away what was said under it about the path before. A click does what Enter does on the row
// clicked; the
// "[Open]" after the line opens the line's path. Esc closes the shelf with nothing chosen.
// The chosen path is checked by whoever opens it, exactly as a path named on the command
// line; a failure comes back as the shelf's message.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/shelf/reading_history.h"
#include "hosts/text/text_screen.h"

namespace desktop {

struct ShelfEntry {
  std::string title;  // UTF-8
  std::string when;   // as shown ("2026-12-13 20:01")
  std::filesystem::path folder;
  std::filesystem::path container;
  bool present = true;  // the container is still there
};

enum class ShelfKey : uint8_t {
  kUp,
  kDown,
  kPageUp,
  kPageDown,
  kHome,
  kEnd,
  kEnter,
  kTab,
  kBackspace,
  kEscape
};

// The shelf's rows for the issues of `history`: the time in the local time zone, and
// whether each container is still there.
std::vector<ShelfEntry> shelf_entries(const ReadingHistory& history);

// Whether a path chosen on the shelf holds an issue: nothing when it does, or why not.
using IssueCheck = std::function<std::optional<std::string>(const std::filesystem::path&)>;

// How a shelf shown in the window ended.
struct ShelfOutcome {
  std::optional<std::filesystem::path> chosen;  // a path the check found good
  bool quit = false;                            // the window's closing was asked for
};

// Whether a path chosen on the shelf names the issue whose container is `container`: the
// container itself or the folder that holds it, by any name (a link, "..").
bool names_issue(const std::filesystem::path& chosen, const std::filesystem::path& container);

class IssueShelf {
 public:
  // Screen rows of its parts.
  static constexpr int kFirstIssueRow = 3;
  static constexpr int kIssueRows = 9;
  static constexpr int kLineRow = 14;
  static constexpr int kMessageRow = 15;  // and the row below it
  static constexpr int kFirstFolderRow = 18;
  static constexpr int kFolderRows = 5;
  static constexpr int kOpenColumn = 72;  // "[Open]" on the line's row

  // `home`: where browsing starts and what "~" means; `base`: where a relative path starts.
  // `message`: said under the line at first (why the shelf is shown), UTF-8. A folder
  // browsed into that holds `container_name` (in any case) is said to hold an issue.
  IssueShelf(std::vector<ShelfEntry> entries, std::filesystem::path home,
             std::filesystem::path base, std::string message, std::string container_name);

  void key(ShelfKey key);
  // Typed or pasted text (UTF-8), added to the line; line ends and control bytes are left,
  // and a file manager's "file://" address becomes its path.
  void type(std::string_view utf8);
  // A click on a cell.
  void click(int row, int column);
  // Says `utf8` under the line (why the path chosen could not be opened) and lets the
  // user choose again.
  void refuse(std::string_view utf8);

  // What the user chose: a path to open as the command line opens one.
  const std::optional<std::filesystem::path>& chosen() const { return chosen_; }
  bool closed() const { return closed_; }

  void draw(hosts::TextScreen& screen) const;

  // For tests.
  const std::string& line() const { return line_; }
  const std::vector<std::string>& folders() const { return folders_; }
  // The container of the line's folder, listed before its folders, when it holds one.
  const std::optional<std::string>& issue_here() const { return issue_here_; }
  const std::string& message() const { return message_; }
  // The list's row that has the focus: -1 for the issues read and the line, else 0 for the
  // first row below the line.
  int focused_row() const { return focus_ - line_index() - 1; }
  const std::filesystem::path& browsed() const { return browsed_; }

 private:
  // Focus positions: the issues, then the line, then the folders.
  int line_index() const { return static_cast<int>(entries_.size()); }
  int last_index() const { return line_index() + listed_rows(); }
  // The rows below the line: the container of the folder when it holds one, then folders_.
  int listed_rows() const { return (issue_here_ ? 1 : 0) + static_cast<int>(folders_.size()); }
  // A row below the line as it is shown, and whether a folder there holds an issue.
  std::string listed_row(int row) const;
  void move_focus(int to);
  void activate(int index);
  void open_line();
  // The folders listed: those of the line's folder that begin as its last part.
  void list_folders();
  void set_line(std::string text);
  // After an edit of the line: what was said about the path before goes; a path that names
  // an issue's folder or container is said to.
  void line_edited();

  std::vector<ShelfEntry> entries_;
  std::filesystem::path home_;
  std::filesystem::path base_;
  std::string message_;
  std::string container_name_;
  std::string line_;
  std::filesystem::path browsed_;
  std::vector<std::string> folders_;           // ".." first, when there is a parent
  std::optional<std::string> issue_here_;      // the container's name in browsed_, when there
  mutable std::map<std::string, bool> marks_;  // folders_ shown so far: holds an issue
  int focus_ = 0;
  int issues_top_ = 0;
  int folders_top_ = 0;
  std::optional<std::filesystem::path> chosen_;
  bool closed_ = false;
};

}  // namespace desktop
