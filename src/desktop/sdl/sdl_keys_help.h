#pragma once
// F1: the box of the keys (desktop/keys_help.h), shown over the page in the text screen's look
// (hosts/text/text_box.h). Any key or click closes it; the page comes back as it was, and the
// key that closed it reaches nothing.

#include <string>
#include <vector>

namespace hosts {
class SdlWindow;
}  // namespace hosts

namespace desktop {

// Shows the box of `lines` (UTF-8) until a key or a click; false when the window's closing
// was asked for meanwhile (the close is left in the queue for the reader).
bool show_keys_help(hosts::SdlWindow& window, const std::vector<std::string>& lines);

}  // namespace desktop
