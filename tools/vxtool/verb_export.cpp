// `vxtool export ISSUE -o DIR`: the issue as a static website (see tools/export/).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "container/container.h"
#include "issue_view.h"
#include "site_directory.h"
#include "site_export.h"
#include "verbs.h"

namespace vxtool {
namespace {

namespace fs = std::filesystem;

int export_usage() {
  std::fprintf(stderr,
               "usage: vxtool export ISSUE -o DIR   (ISSUE: the container or its folder)\n");
  return 2;
}

// The container: ISSUE itself, or the folder's "Vx#4.exe" matched as DOS matches names
// (exactly, else the one entry that differs only in case).
std::optional<fs::path> find_container(const fs::path& issue) {
  std::error_code ec;
  if (!fs::is_directory(issue, ec)) {
    return fs::is_regular_file(issue, ec) ? std::optional<fs::path>(issue) : std::nullopt;
  }
  const fs::path exact = issue / container::kContainerFile;
  if (fs::is_regular_file(exact, ec)) {
    return exact;
  }
  const auto lower = [](std::string s) {
    for (char& c : s) {
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return s;
  };
  std::optional<fs::path> found;
  for (const fs::directory_entry& e : fs::directory_iterator(issue, ec)) {
    if (lower(e.path().filename().string()) == lower(std::string(container::kContainerFile)) &&
        e.is_regular_file(ec)) {
      if (found) {
        return std::nullopt;  // more than one: DOS would not choose
      }
      found = e.path();
    }
  }
  return found;
}

}  // namespace

int verb_export(const Args& args) {
  std::vector<std::string> positional;
  std::string out;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      out = args[++i];
    } else if (!args[i].empty() && args[i][0] == '-') {
      return export_usage();
    } else {
      positional.push_back(args[i]);
    }
  }
  if (positional.size() != 1 || out.empty()) {
    return export_usage();
  }
  const auto container = find_container(positional[0]);
  if (!container) {
    std::fprintf(stderr, "vxtool export: no %s in %s\n",
                 std::string(container::kContainerFile).c_str(), positional[0].c_str());
    return 1;
  }
  try {
    vxexport::IssueView issue(*container);
    vxexport::SiteDirectory site(out);
    const vxexport::ExportResult result = vxexport::export_site(issue, site, {});
    for (const std::string& problem : result.problems) {
      std::fprintf(stderr, "vxtool export: %s\n", problem.c_str());
    }
    std::printf("%s: %zu files\n", out.c_str(), result.files);
    return result.problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vxtool export: %s\n", e.what());
    return 1;
  }
}

}  // namespace vxtool
