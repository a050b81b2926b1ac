#include "hosts/text/word_wrap.h"

#include <algorithm>
#include <vector>

namespace hosts {
namespace {

bool is_continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// One line (no '\n') broken into pieces of at most `columns` code points.
void wrap_line(std::string_view line, size_t columns, std::string& out) {
  // Where each code point starts, and one past the end.
  std::vector<size_t> starts;
  for (size_t i = 0; i < line.size(); ++i) {
    if (!is_continuation(line[i])) {
      starts.push_back(i);
    }
  }
  const size_t count = starts.size();
  starts.push_back(line.size());
  size_t first = 0;  // the code point the current piece starts with
  for (;;) {
    if (count - first <= columns) {
      out.append(line.substr(starts[first]));
      return;
    }
    // The last space within the piece's reach (the one right behind a full piece counts), past
    // the line's indentation.
    size_t indent = first;
    while (first == 0 && indent < count && line[starts[indent]] == ' ') {
      ++indent;
    }
    size_t cut = first + columns;
    while (cut > indent && line[starts[cut]] != ' ') {
      --cut;
    }
    if (cut > indent) {
      out.append(line.substr(starts[first], starts[cut] - starts[first]));
      first = cut + 1;  // the space is dropped
    } else {
      out.append(line.substr(starts[first], starts[first + columns] - starts[first]));
      first += columns;
    }
    out += '\n';
  }
}

}  // namespace

std::string wrap_words(std::string_view utf8, size_t columns) {
  columns = std::max<size_t>(columns, 1);
  std::string out;
  for (;;) {
    const size_t end = utf8.find('\n');
    wrap_line(utf8.substr(0, end), columns, out);
    if (end == std::string_view::npos) {
      return out;
    }
    out += '\n';
    utf8.remove_prefix(end + 1);
  }
}

}  // namespace hosts
