#pragma once
// The reader in the browser, carried by an exported site (`vxtool export --with-reader`):
// the files `make web` builds, its page written as reader.html beside the site's pages and
// told where the site keeps the container (the original issue's folder), the container
// again as a script for a site opened from disk, and on every article page a link that
// opens the reader at that article. The site's own files are named "index.html",
// "search…", "style.css", "manifest.json", "SHA256SUMS", "music.flac", "music.js",
// "offline.js", "sw.js", "webapp.json", "icon-…", "inline-…", "eredeti…" or behind the
// prefixes "article-" and "picture-", so no member can take one of these names.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/export/site_directory.h"
#include "tools/export/site_export.h"

namespace vxexport {

inline constexpr char kReaderPage[] = "reader.html";
// The container's bytes as a script, which browsers load from disk where they refuse to
// fetch (see src/hosts/web/page/host.js).
inline constexpr char kReaderContainerScript[] = "vellaxo-issue.js";

// The reader's files, each under its name in the site.
struct WebReader {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
};

// The reader `make web` built into `dir` (index.html, host.js, vellaxo.js, vellaxo.wasm and
// vellaxo.wasm.js).
// Nothing, with `error` set, when a file is missing or cannot be read.
std::optional<WebReader> load_web_reader(const std::filesystem::path& dir, std::string* error);

// Where to look for the reader when no folder is named, in order, for the program at
// `program`: the web build beside the program's folder (build/web for build/bin/vxtool),
// then the installed one, `installed` being relative to the program's folder.
std::vector<std::filesystem::path> web_reader_places(const std::filesystem::path& program,
                                                     const std::filesystem::path& installed);

// The link that opens the reader at `article`, at its page when one is named, else at its
// first: reader.html?page=NAME:N&title=TITLE&width=38|80, every value UTF-8 and
// percent-encoded, so that no name from the container can make it point anywhere else; plain
// reader.html for the contents as a whole (index.html), where the reader starts anyway. None
// for a member the reader cannot open by name: one longer than the 13 bytes of its name field.
std::vector<ArticleAction> read_it_live(const ArticleInfo& article);

// `bytes` as a script that hands them to the page: vellaxoCarried("KIND", "BASE64");
std::string carrier_script(std::string_view kind, std::span<const uint8_t> bytes);

// Writes the reader's files, its page reading the container at `issue_href` (a relative
// URL) and knowing the site's page of each article in `pages` (so that it links from the
// page on screen to the same page as text), and the container's bytes as a script; returns
// how many files it wrote. Throws std::runtime_error as SiteDirectory::write does.
size_t write_web_reader(SiteDirectory& site, const WebReader& reader,
                        std::span<const uint8_t> container, std::string_view issue_href,
                        const std::vector<ArticleFile>& pages = {});

}  // namespace vxexport
