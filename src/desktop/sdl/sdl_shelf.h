#pragma once
// The issue shelf (shelf/issue_shelf.h) and the offer to go back to the page last read,
// shown in the window with the host's keys and mouse. Both are drawn on the machine's text
// screen: the shelf fills it, the offer is a box of it over the reader's screen. What the
// window showed before is given back afterwards.

#include <string>
#include <vector>

#include "desktop/key_bindings.h"
#include "desktop/shelf/issue_shelf.h"

namespace hosts {
class SdlWindow;
}  // namespace hosts

namespace desktop {

// Shows `shelf` until a path that passes `check` is chosen, the shelf is closed, or the
// window is; a path that does not pass is said on the shelf, which stays. The fullscreen
// keys of `keys` work meanwhile.
ShelfOutcome run_shelf(hosts::SdlWindow& window, IssueShelf& shelf, const IssueCheck& check,
                       const KeyBindings& keys);

struct OfferOutcome {
  bool accepted = false;  // Enter, or a click on the box
  bool quit = false;
};
// A box over the screen saying `lines` (UTF-8) until Enter or a click (accepted), or any
// other key or a click elsewhere (not); the fullscreen keys of `keys` work meanwhile.
OfferOutcome offer_in_window(hosts::SdlWindow& window, const std::vector<std::string>& lines,
                             const KeyBindings& keys);

}  // namespace desktop
