#include "desktop/keys_help.h"

#include <algorithm>
#include <string_view>

namespace desktop {
namespace {

// Where the explanations start in a line.
constexpr size_t kExplanationColumn = 30;

std::string line(std::string keys, std::string_view what) {
  keys.resize(std::max(keys.size() + 2, kExplanationColumn), ' ');
  return keys.append(what);
}

}  // namespace

std::vector<std::string> keys_help_lines(const KeyBindings& keys) {
  std::vector<std::string> lines = {"Keys (any key closes this)", ""};
  // The reader's own keys, then the reading aids' and the host's together, in one box that
  // fits the 30 text lines of the 640 x 480 frame it is drawn on.
  ReaderAction::Group previous = ReaderAction::Group::kReader;
  for (const ReaderAction& a : kReaderActions) {
    if (previous == ReaderAction::Group::kReader && a.group != previous) {
      lines.emplace_back("");
    }
    previous = a.group;
    const std::string names = keys.key_names(a);
    lines.push_back(line(names.empty() ? "(no key)" : names, a.words));
  }
  return lines;
}

}  // namespace desktop
