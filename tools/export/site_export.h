#pragma once
// `vxtool export`: the issue as a static website. index.html is the contents article; one
// page per article (its pages as the reader shows them, as images, and as text with real
// links), one per picture, the music as one pass of the song in FLAC with a player on every
// page, a search page over a JSON index, the original container and the programs its
// links name in a folder of their own, and manifest.json saying what became of each member,
// with the size and SHA-256 of every file, the container and each member, so that the site
// can be checked (`vxtool verify-site`), and SHA256SUMS for `sha256sum -c` (site_bag.h).
// Reading needs no script and works from file:// and any static server; served, the site
// also installs as an app that reads offline (site_offline.h).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/export/issue_view.h"
#include "tools/export/site_directory.h"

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
  // One of its pages (from 0), for the links beside that page; nothing for the bar above
  // them all.
  std::optional<uint16_t> page;
};

// The page an article becomes, in the width its links open it in.
struct ArticleFile {
  std::string member;  // member name (bytes)
  uint16_t column_width = 38;
  std::string file;  // the page's file name in the site
};

struct ExportOptions {
  uint8_t speed_value = 220;         // the song's sample rate in hundreds of Hz
  uint32_t max_song_seconds = 1200;  // a song that never comes back to its start is cut here
  std::string tool = "vxtool";       // the program and its version, named in what it writes
  // The issue's folder: the programs its links name are copied from here into the original
  // issue's folder of the site (empty: none are).
  std::filesystem::path original_folder;
  std::string date;          // YYYY-MM-DD for the manifest; empty: none, so runs are identical
  bool with_reader = false;  // recorded in the manifest: the site carries the reader
  // SHA256SUMS beside the manifest, for `sha256sum -c` (a bag has its own manifest instead).
  bool checksum_file = true;
  // Extra links above each article's pages, and beside each page (none by default).
  std::function<std::vector<ArticleAction>(const ArticleInfo&)> article_actions;
  // More files of the site (the reader in the browser), written before the manifest that
  // lists them, told the pages the articles became; returns how many.
  std::function<size_t(SiteDirectory&, const std::vector<ArticleFile>&)> more_files;
};

// The site's folder with the issue as it came: the container (as Vx#4.exe, the name the
// reader opens) and the programs its links name, so that the site alone rebuilds the issue.
inline constexpr char kOriginalFolder[] = "eredeti";
inline constexpr char kOriginalPage[] = "eredeti.html";

struct ExportResult {
  std::vector<std::string> problems;  // members that could not be exported, and why (UTF-8)
  size_t files = 0;                   // files written
};

ExportResult export_site(IssueView& issue, SiteDirectory& site, const ExportOptions& options);

}  // namespace vxexport
