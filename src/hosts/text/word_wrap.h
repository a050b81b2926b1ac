#pragma once
// Text laid out in lines of at most a given number of columns, broken where words end, for
// messages a host puts on the text screen.

#include <cstddef>
#include <string>
#include <string_view>

namespace hosts {

// `utf8` with each of its lines ('\n'-separated) broken into lines of at most `columns`
// characters (code points): at the last space that fits, which is dropped; a word longer than
// a whole line is cut where the line ends. Spaces that begin a line (its indentation) are kept
// on the line's first part. `columns` 0 is taken as 1.
std::string wrap_words(std::string_view utf8, size_t columns);

}  // namespace hosts
