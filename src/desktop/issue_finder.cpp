#include "desktop/issue_finder.h"

#include <string_view>

#include "codepage/codepage.h"
#include "container/container.h"
#include "platform/dos/dos_files.h"

namespace desktop {

FoundIssue find_issue(const std::string& issue) {
  namespace fs = std::filesystem;
  FoundIssue found;
  std::error_code ec;
  const fs::path path(issue.empty() ? "." : issue);
  fs::path named_file;
  if (fs::is_directory(path, ec)) {
    found.folder = fs::absolute(path, ec);
  } else if (fs::exists(path, ec)) {
    named_file = fs::absolute(path, ec);
    found.folder = named_file.parent_path();
  } else {
    found.error = "vellaxo: " + codepage::without_controls(issue) + ": no such folder or file\n";
    return found;
  }
  found.folder = found.folder.lexically_normal();
  if (found.folder.has_relative_path() && !found.folder.has_filename()) {
    found.folder = found.folder.parent_path();
  }
  // The issue is found before anything else: without it the reader would ask its setup
  // questions and write Vx.Cfg only to end at its first read of the container.
  const std::optional<fs::path> container =
      platform::DosFiles(found.folder).resolve(container::kContainerFile);
  const std::string name(container::kContainerFile);
  found.no_issue_here = true;
  if (!container || !fs::is_regular_file(*container, ec)) {
    found.error = "vellaxo: no issue here: " + codepage::without_controls(found.folder.string()) +
                  " holds no " + name + " (looked for in any case of its letters)";
  } else if (!named_file.empty() && !fs::equivalent(named_file, *container, ec)) {
    found.error = "vellaxo: no issue here: " + codepage::without_controls(named_file.string()) +
                  " is not an issue's container (" + name + ")";
  } else {
    found.container = *container;
    found.no_issue_here = false;
  }
  return found;
}

std::optional<std::string> why_no_issue(const std::filesystem::path& path) {
  const FoundIssue chosen = find_issue(path.string());
  if (chosen.error.empty()) {
    return std::nullopt;
  }
  std::string why = chosen.error.substr(std::string_view("vellaxo: ").size());
  while (!why.empty() && why.back() == '\n') {
    why.pop_back();
  }
  return why;
}

}  // namespace desktop
