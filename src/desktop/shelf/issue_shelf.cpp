/*
 * A text-mode shelf lists issues read before, a line for typing a folder or container path, and
 * the folders of the place that line browses. One focus index runs through all three: the issues
 * come first, then the line at line_index(), then the listed rows, which are the folder's own
 * issue when it holds one, followed by "..", and then its subfolders. Keys, typing and clicks move
 * the focus, edit the line or set chosen_ or closed_. Every change of the line goes through
 * set_line, which relists the browsed folder. Once chosen_ or closed_ is set, input is ignored
 * until refuse clears chosen_, and draw renders the state each time.
 */
#include "desktop/shelf/issue_shelf.h"

#include <time.h>

#include <algorithm>

#include "codepage/codepage.h"
#include "desktop/shelf/path_completion.h"

namespace desktop {
namespace {

// The reader's text-mode colours: white on blue, the bar and the focus black on cyan.
constexpr uint8_t kScreen = 0x1F;
// Text attributes: background in the high nibble, foreground in the low.
constexpr uint8_t kHeading = 0x1E;
constexpr uint8_t kGone = 0x17;
constexpr uint8_t kFocus = 0x30;
constexpr uint8_t kBar = 0x70;
constexpr uint8_t kField = 0x70;
constexpr uint8_t kMessage = 0x1E;

// The path line's field starts at column 2 and spans kLineWidth cells.
constexpr int kLineColumn = 2;
constexpr int kLineWidth = 68;
// Issue row columns: title from column 2 in 26 cells, date from 30, folder from 48 in 30 cells.
constexpr int kTitleWidth = 26;
constexpr int kWhenColumn = 30;
constexpr int kFolderColumn = 48;
constexpr int kFolderWidth = 30;

constexpr char kOpen[] = "[Open]";
constexpr char kHoldsIssue[] = "  (holds an issue)";
constexpr char kIssueHere[] = "  (the issue in this folder)";
constexpr char kIssueHereMessage[] = "This folder holds an issue: Enter opens it.";
constexpr char kLineOpensMessage[] = "The line names an issue: Enter opens it.";

// UTF-8 text as cells' bytes, fitted into `width` by cutting out its middle.
std::string shown(std::string_view utf8, size_t width) {
  // Example: 15 bytes into width 10 keeps head 3, "..." and the last 4; every call passes a width
  // of at least 16.
  const std::string bytes = codepage::displayable_bytes(utf8);
  if (bytes.size() <= width) {
    return bytes;
  }
  const size_t head = (width - 3) / 2;
  return bytes.substr(0, head) + "..." + bytes.substr(bytes.size() - (width - 3 - head));
}

// `text` in lines of at most `width` bytes, broken at blanks where it can be.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
  // Breaks at the last blank at or before at + width, or hard at width when none follows at.
  // Example: "ab cd ef" at width 4 gives "ab", "cd" and "ef"; blanks at a break are skipped.
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      const size_t blank = text.rfind(' ', end);
      if (blank != std::string::npos && blank > at) {
        end = blank;
      }
    }
    lines.push_back(text.substr(at, end - at));
    at = end;
    while (at < text.size() && text[at] == ' ') {
      ++at;
    }
  }
  return lines;
}

// A "file://" address's path, its %XX escapes decoded.
std::string path_of_address(std::string_view address) {
  // The caller checks the prefix before calling; a '%' without two hex digits after it is kept as
  // typed.
  address.remove_prefix(std::string_view("file://").size());
  std::string path;
  for (size_t i = 0; i < address.size(); ++i) {
    const auto digit = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    if (address[i] == '%' && i + 2 < address.size() && digit(address[i + 1]) >= 0 &&
        digit(address[i + 2]) >= 0) {
      path += static_cast<char>(digit(address[i + 1]) * 16 + digit(address[i + 2]));
      i += 2;
    } else {
      path += address[i];
    }
  }
  return path;
}

// A folder as the line shows it, ending in '/'.
std::string with_slash(const std::filesystem::path& folder) {
  // The trailing '/' makes list_folders browse this folder with an empty prefix, listing all of
  // it.
  std::string text = folder.string();
  if (text.empty() || text.back() != '/') {
    text += '/';
  }
  return text;
}

// `path` without "." and ".." parts and without a trailing '/'.
std::filesystem::path tidy(const std::filesystem::path& path) {
  // "/a/b/../c/" becomes "/a/c"; the root "/" has no relative part and stays itself.
  std::filesystem::path p = path.lexically_normal();
  if (p.has_relative_path() && !p.has_filename()) {
    p = p.parent_path();
  }
  return p;
}

}  // namespace

// A folder matches when it is the container's folder, and a file matches when it is the container
// itself; errors leave ec set and give false.
bool names_issue(const std::filesystem::path& chosen, const std::filesystem::path& container) {
  std::error_code ec;
  if (container.empty()) {
    return false;
  }
  if (std::filesystem::is_directory(chosen, ec)) {
    return std::filesystem::equivalent(chosen, container.parent_path(), ec);
  }
  return std::filesystem::equivalent(chosen, container, ec);
}

IssueShelf::IssueShelf(std::vector<ShelfEntry> entries, std::filesystem::path home,
                       std::filesystem::path base, std::string message, std::string container_name)
    : entries_(std::move(entries)),
      home_(std::move(home)),
      base_(std::move(base)),
      message_(std::move(message)),
      container_name_(std::move(container_name)) {
  // Listing first sets up the rows, then the focus starts on the first issue, or on the line when
  // there are none.
  list_folders();
  focus_ = entries_.empty() ? line_index() : 0;
}

void IssueShelf::set_line(std::string text) {
  line_ = std::move(text);
  list_folders();
}

void IssueShelf::list_folders() {
  std::string_view prefix;
  // An empty line or "~" browses home; text without '/' filters base; otherwise the part through
  // the last '/' is the folder and the rest filters it. Example: "docs/ma" browses base's docs
  // with prefix "ma".
  if (line_.empty() || line_ == "~") {
    browsed_ = home_;
  } else if (const size_t slash = line_.rfind('/'); slash == std::string::npos) {
    browsed_ = base_;
    prefix = line_;
  } else {
    browsed_ = expand_typed_path(std::string_view(line_).substr(0, slash + 1), home_, base_);
    prefix = std::string_view(line_).substr(slash + 1);
  }
  browsed_ = tidy(browsed_);
  folders_.clear();
  // Marks belong to the previous folder, so they are dropped with its list.
  marks_.clear();
  issue_here_ = entry_named(browsed_, container_name_);
  // ".." is offered everywhere except at a root.
  if (browsed_.has_relative_path()) {
    folders_.push_back("..");
  }
  for (std::string& name : folders_in(browsed_, prefix)) {
    folders_.push_back(std::move(name));
  }
  folders_top_ = 0;
  // The folder list may shrink, so a focus past the new last row returns to the line.
  if (focus_ > last_index()) {
    focus_ = line_index();
  }
}

std::string IssueShelf::listed_row(int row) const {
  // The folder's own issue takes row 0 when present, shifting the folders down by one.
  if (issue_here_ && row == 0) {
    return *issue_here_ + kIssueHere;
  }
  const std::string& name = folders_[static_cast<size_t>(row - (issue_here_ ? 1 : 0))];
  if (name == "..") {
    return name + "/";
  }
  // Each folder is looked into once, when it is first shown.
  const auto [mark, added] = marks_.try_emplace(name, false);
  if (added) {
    mark->second = folder_holds(browsed_ / name, container_name_);
  }
  return name + "/" + (mark->second ? kHoldsIssue : "");
}

void IssueShelf::line_edited() {
  const std::filesystem::path typed = expand_typed_path(line_, home_, base_);
  std::error_code ec;
  // The message appears only when the line names an existing folder that holds the container, or
  // the container file itself.
  const bool names_issue =
      !line_.empty() &&
      ((std::filesystem::is_directory(typed, ec) && folder_holds(typed, container_name_)) ||
       (std::filesystem::is_regular_file(typed, ec) &&
        entry_named(typed.parent_path(), container_name_) == typed.filename().string()));
  message_ = names_issue ? kLineOpensMessage : "";
}

void IssueShelf::move_focus(int to) {
  // Clamped to all rows, then the matching list scrolls so the focus is visible. Were kIssueRows
  // 8, focus 10 with top 0 gives top clamp(0, 3, 10) = 3.
  focus_ = std::clamp(to, 0, last_index());
  if (focus_ < line_index()) {
    issues_top_ = std::clamp(issues_top_, focus_ - kIssueRows + 1, focus_);
  } else if (focus_ > line_index()) {
    const int folder = focus_ - line_index() - 1;
    folders_top_ = std::clamp(folders_top_, folder - kFolderRows + 1, folder);
  }
}

void IssueShelf::open_line() {
  focus_ = line_index();
  // An empty line opens nothing and leaves chosen_ empty.
  if (line_.empty()) {
    message_ = "Type a folder or a container's path first, or choose a folder below.";
    return;
  }
  // The caller checks chosen_ and may call refuse to reject it.
  chosen_ = expand_typed_path(line_, home_, base_);
}

void IssueShelf::activate(int index) {
  // The index falls in one of three zones: an issue, the line, or a listed row below it.
  if (index < line_index()) {
    chosen_ = entries_[static_cast<size_t>(index)].container;
    return;
  }
  if (index == line_index()) {
    open_line();
    return;
  }
  int row = index - line_index() - 1;
  if (issue_here_) {
    if (row == 0) {
      chosen_ = browsed_ / *issue_here_;
      return;
    }
    --row;
  }
  const std::string& name = folders_[static_cast<size_t>(row)];
  // Entering a folder rewrites the line, and through set_line the list; ".." goes up to the
  // parent.
  set_line(with_slash(name == ".." ? browsed_.parent_path() : browsed_ / name));
  // issue_here_ has already been recomputed for the new folder.
  message_ = issue_here_ ? kIssueHereMessage : "";
  // The focus on the first row: the folder's issue when it holds one, else "..".
  move_focus(line_index() + (listed_rows() == 0 ? 0 : 1));
}

void IssueShelf::key(ShelfKey key) {
  // After a choice or closing, keys do nothing until refuse clears chosen_.
  if (chosen_ || closed_) {
    return;
  }
  switch (key) {
    case ShelfKey::kUp:
      move_focus(focus_ - 1);
      break;
    case ShelfKey::kDown:
      move_focus(focus_ + 1);
      break;
    // The page keys step by kIssueRows in every zone, the folder list included.
    case ShelfKey::kPageUp:
      move_focus(focus_ - kIssueRows);
      break;
    case ShelfKey::kPageDown:
      move_focus(focus_ + kIssueRows);
      break;
    case ShelfKey::kHome:
      move_focus(0);
      break;
    case ShelfKey::kEnd:
      move_focus(last_index());
      break;
    case ShelfKey::kEnter:
      activate(focus_);
      break;
    case ShelfKey::kTab: {
      const Completion completion = complete_path(line_, home_, base_);
      // The completed text relists the folders; the message counts the candidates when there are
      // any.
      set_line(completion.text);
      message_ = completion.choices.empty()
                     ? std::string()
                     : std::to_string(completion.choices.size()) + " folders begin so.";
      focus_ = line_index();
      break;
    }
    case ShelfKey::kBackspace:
      if (!line_.empty()) {
        // One character: its UTF-8 continuation bytes go with it.
        while (line_.size() > 1 && (static_cast<uint8_t>(line_.back()) & 0xC0) == 0x80) {
          line_.pop_back();
        }
        line_.pop_back();
        list_folders();
        line_edited();
      }
      focus_ = line_index();
      break;
    case ShelfKey::kEscape:
      closed_ = true;
      break;
  }
}

void IssueShelf::type(std::string_view utf8) {
  if (chosen_ || closed_) {
    return;
  }
  std::string text = line_;
  for (const char c : utf8) {
    // Control bytes are dropped, so a pasted newline never reaches the line.
    if (static_cast<uint8_t>(c) >= 0x20 && c != 0x7F) {
      text += c;
    }
  }
  // Tested on the whole line, so an address pasted into an empty line becomes a path.
  if (text.starts_with("file://")) {
    text = path_of_address(text);
  }
  set_line(std::move(text));
  line_edited();
  focus_ = line_index();
}

void IssueShelf::click(int row, int column) {
  if (chosen_ || closed_) {
    return;
  }
  if (row >= kFirstIssueRow && row < kFirstIssueRow + kIssueRows) {
    // Clicking an issue both focuses and opens it; empty rows below the last issue do nothing.
    const int index = issues_top_ + row - kFirstIssueRow;
    if (index < line_index()) {
      move_focus(index);
      activate(index);
    }
  } else if (row == kLineRow) {
    focus_ = line_index();
    // Only the six columns of "[Open]" open the line; elsewhere on that row the click just focuses
    // it.
    if (column >= kOpenColumn && column < kOpenColumn + static_cast<int>(sizeof kOpen) - 1) {
      open_line();
    }
  } else if (row >= kFirstFolderRow && row < kFirstFolderRow + kFolderRows) {
    const int index = line_index() + 1 + folders_top_ + row - kFirstFolderRow;
    if (index <= last_index()) {
      activate(index);
    }
  }
}

void IssueShelf::refuse(std::string_view utf8) {
  // Clearing the choice lets input resume, and the message says why the choice was turned down.
  chosen_.reset();
  message_ = std::string(utf8);
}

void IssueShelf::draw(hosts::TextScreen& screen) const {
  const std::string blank(hosts::TextScreen::kColumns, ' ');
  for (int row = 0; row < hosts::TextScreen::kRows; ++row) {
    // The first and last rows form bars; every row is cleared first, so nothing from a previous
    // draw remains.
    screen.put_at(row, 0, blank, row == 0 || row == hosts::TextScreen::kRows - 1 ? kBar : kScreen);
  }
  screen.put_at(0, 1, "Vellaxo - issue shelf", kBar);
  screen.put_at(0, 68, "Esc: close", kBar);
  screen.put_at(hosts::TextScreen::kRows - 1, 1,
                "\x18\x19 choose   Enter open   Tab complete a folder   Esc close", kBar);

  screen.put_at(kFirstIssueRow - 1, 1, "Issues read before", kHeading);
  if (entries_.empty()) {
    screen.put_at(kFirstIssueRow, 2, "None yet.", kGone);
  }
  for (int i = 0; i < kIssueRows; ++i) {
    const int index = issues_top_ + i;
    if (index >= line_index()) {
      break;
    }
    const ShelfEntry& entry = entries_[static_cast<size_t>(index)];
    const int row = kFirstIssueRow + i;
    // Focus beats presence; a missing container is drawn in kGone and marked "(gone)".
    const uint8_t colour = index == focus_ ? kFocus : entry.present ? kScreen : kGone;
    screen.put_at(row, 1, blank.substr(0, hosts::TextScreen::kColumns - 2), colour);
    screen.put_at(row, 2, shown(entry.title, kTitleWidth), colour);
    screen.put_at(row, kWhenColumn, shown(entry.when, kFolderColumn - kWhenColumn - 2), colour);
    screen.put_at(row, kFolderColumn,
                  shown((entry.present ? "" : "(gone) ") + entry.folder.string(), kFolderWidth),
                  colour);
  }

  screen.put_at(kLineRow - 1, 1, "Folder or container of an issue (Tab completes):", kHeading);
  const bool on_line = focus_ == line_index();
  std::string line = codepage::displayable_bytes(line_);
  // A long line shows its last kLineWidth - 1 bytes, keeping a cell for the cursor: 100 bytes show
  // the last 67, with the cursor at column 69.
  if (line.size() >= static_cast<size_t>(kLineWidth)) {
    line = line.substr(line.size() - static_cast<size_t>(kLineWidth) + 1);  // its end shows
  }
  screen.put_at(kLineRow, kLineColumn, std::string(static_cast<size_t>(kLineWidth), ' '),
                on_line ? kFocus : kField);
  screen.put_at(kLineRow, kLineColumn, line, on_line ? kFocus : kField);
  screen.put_at(kLineRow, kOpenColumn, kOpen, kField);
  // Wrapped to 76 bytes, of which at most two lines are shown.
  const std::vector<std::string> message = wrapped(codepage::displayable_bytes(message_), 76);
  for (size_t i = 0; i < message.size() && i < 2; ++i) {
    screen.put_at(kMessageRow + static_cast<int>(i), 2, message[i], kMessage);
  }
  screen.set_cursor({kLineRow, kLineColumn + static_cast<int>(line.size())});

  screen.put_at(kFirstFolderRow - 1, 1,
                shown("Folders in " + browsed_.string(), hosts::TextScreen::kColumns - 2),
                kHeading);
  for (int i = 0; i < kFolderRows; ++i) {
    const int index = folders_top_ + i;
    if (index >= listed_rows()) {
      break;
    }
    const int row = kFirstFolderRow + i;
    const bool focused = focus_ == line_index() + 1 + index;
    const uint8_t colour = focused ? kFocus : kScreen;
    screen.put_at(row, 1, blank.substr(0, hosts::TextScreen::kColumns - 2), colour);
    // listed_row fills the mark cache, so only the folders drawn are checked for an issue.
    screen.put_at(row, 2, shown(listed_row(index), 76), colour);
  }
}

std::vector<ShelfEntry> shelf_entries(const ReadingHistory& history) {
  std::vector<ShelfEntry> entries;
  for (const ReadIssue& issue : history.issues()) {
    ShelfEntry entry;
    // The issue's own title, converted from DOS text, when a place was kept; otherwise the
    // folder's name.
    entry.title = issue.place ? codepage::dos_text_to_utf8(issue.place->title)
                              : issue.folder.filename().string();
    const time_t when = static_cast<time_t>(issue.when);
    tm local{};
    char text[32] = "";
    // The date stays empty when local time cannot be computed.
    if (localtime_r(&when, &local) != nullptr) {
      std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    }
    entry.when = text;
    entry.folder = issue.folder;
    entry.container = issue.container;
    std::error_code ec;
    // Errors count as absent, and such entries are drawn as gone.
    entry.present = std::filesystem::is_regular_file(issue.container, ec);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace desktop
