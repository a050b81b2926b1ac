#pragma once
// Served over http(s), the site installs as an app and reads offline: offline.js (on every
// page) names the web app's manifest (webapp.json, with icons made from the contents' first
// page) and registers sw.js, a service worker that keeps every file of the site in one cache
// on the first visit and answers from it. Opened from disk none of this is used: browsers
// run no service worker there, and the pages read as they always do.

#include <string_view>

#include "tools/export/issue_view.h"
#include "tools/export/site_directory.h"

namespace vxexport {

inline constexpr char kOfflineScript[] = "offline.js";
inline constexpr char kServiceWorker[] = "sw.js";
inline constexpr char kWebAppManifest[] = "webapp.json";

// Writes the icons, the web app's manifest, offline.js and the service worker, which lists
// every file the site holds so far (write it last but for manifest.json and the checksums).
// `first_page` is the image of the contents' first page; `name` the site's name. Returns how
// many files it wrote. Throws std::runtime_error as SiteDirectory::write does.
size_t write_offline_files(SiteDirectory& site, const Image& first_page, std::string_view name);

}  // namespace vxexport
