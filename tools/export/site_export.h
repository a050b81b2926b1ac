#pragma once
// `vxtool export`: the issue as a static website. index.html is the contents article; one
// page per article (its pages as the reader shows them, as images, and as text with real
// links), one per picture, the music as one pass of the song in FLAC with a player on every
// page, a search page over a JSON index, and manifest.json saying what became of each
// member. Reading needs no script and works from file:// and any static server.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "issue_view.h"
#include "site_directory.h"

namespace vxexport {

// A link in the bar above an article's pages.
struct ArticleAction {
  std::string href;   // relative to the site
  std::string label;  // UTF-8
};

// What an article page is, for whoever adds actions to it.
struct ArticleInfo {
  std::string member;     // member name (bytes)
  std::string file;       // the page's file name in the site
  uint16_t column_width;  // 38 or 80
  std::string title;      // title band text (bytes)
};

struct ExportOptions {
  uint8_t speed_value = 220;         // the song's sample rate in hundreds of Hz
  uint32_t max_song_seconds = 1200;  // a song that never comes back to its start is cut here
  std::string tool = "vxtool";       // the program and its version, named in what it writes
  // Extra links above each article's pages (none by default).
  std::function<std::vector<ArticleAction>(const ArticleInfo&)> article_actions;
};

struct ExportResult {
  std::vector<std::string> problems;  // members that could not be exported, and why (UTF-8)
  size_t files = 0;                   // files written
};

ExportResult export_site(IssueView& issue, SiteDirectory& site, const ExportOptions& options);

}  // namespace vxexport
