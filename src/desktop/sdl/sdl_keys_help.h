#pragma once
// F1: every action of the reader (reader_actions.h), shown over the page in a box of the text
// screen's look (hosts/text/text_box.h): the reader's own keys, then the reading aids' and the
// host's, these as the settings' [keys] bind them now. Any key or
// click closes it; the page comes back as it was, and the key that closed it reaches nothing.

#include <string>
#include <vector>

#include "desktop/sdl/key_bindings.h"

namespace hosts {
class SdlWindow;
}  // namespace hosts

namespace desktop {

// The box's lines (UTF-8): a title, then one line per key and what it does.
std::vector<std::string> keys_help_lines(const KeyBindings& keys);

// Shows the box until a key or a click; false when the window's closing was asked for
// meanwhile (the close is left in the queue for the reader).
bool show_keys_help(hosts::SdlWindow& window, const KeyBindings& keys);

}  // namespace desktop
