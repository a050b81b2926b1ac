#pragma once
// The issue shelf (shelf/issue_shelf.h) and the offer to go back to the page last read,
// shown in the window with the host's keys and mouse. Both are drawn on the machine's text
// screen: the shelf fills it, the offer is a box of it over the reader's screen. What the
// window showed before is given back afterwards.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desktop/shelf/issue_shelf.h"
#include "desktop/shelf/reading_history.h"

namespace hosts {
class SdlWindow;
}  // namespace hosts

namespace desktop {

// The shelf's rows for the issues of `history`: the time in the local time zone, and
// whether each container is still there.
std::vector<ShelfEntry> shelf_entries(const ReadingHistory& history);

// Whether a path chosen on the shelf holds an issue: nothing when it does, or why not.
using IssueCheck = std::function<std::optional<std::string>(const std::filesystem::path&)>;

struct ShelfOutcome {
  std::optional<std::filesystem::path> chosen;  // a path `check` found good
  bool quit = false;                            // the window's closing was asked for
};
// Shows `shelf` until a path that passes `check` is chosen, the shelf is closed, or the
// window is; a path that does not pass is said on the shelf, which stays.
ShelfOutcome run_shelf(hosts::SdlWindow& window, IssueShelf& shelf, const IssueCheck& check);

struct OfferOutcome {
  bool accepted = false;  // Enter, or a click on the box
  bool quit = false;
};
// A box over the screen saying `lines` (UTF-8) until Enter or a click (accepted), or any
// other key or a click elsewhere (not).
OfferOutcome offer_in_window(hosts::SdlWindow& window, const std::vector<std::string>& lines);

}  // namespace desktop
