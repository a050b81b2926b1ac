#include "tools/export/site_offline.h"

#include <algorithm>
#include <string>

#include "tools/export/digest.h"
#include "tools/export/png_bytes.h"
#include "tools/export/site_text.h"

namespace vxexport {
namespace {

// The square at the left of the page (title band and first column), scaled to `size` by
// nearest pixels: the app's icon is the issue as it opens. Black without a page.
Image icon_of(const Image& page, int size) {
  Image icon;
  icon.width = size;
  icon.height = size;
  icon.pixels.assign(static_cast<size_t>(size) * static_cast<size_t>(size), 0);
  const int side = std::min(page.width, page.height);
  if (side <= 0 || page.pixels.size() < static_cast<size_t>(page.width) * page.height) {
    return icon;
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const size_t from = static_cast<size_t>(y * side / size) * static_cast<size_t>(page.width) +
                          static_cast<size_t>(x * side / size);
      icon.pixels[static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)] =
          page.pixels[from];
    }
  }
  return icon;
}

constexpr char kRegister[] = R"('use strict';
// Served over http(s): the site as an app that reads offline (webapp.json, sw.js). From disk
// nothing happens: the pages read as they are.
(function () {
  if (!/^https?:$/.test(location.protocol) || !('serviceWorker' in navigator)) return;
  const link = document.createElement('link');
  link.rel = 'manifest';
  link.href = 'webapp.json';
  document.head.append(link);
  navigator.serviceWorker.register('sw.js').catch(() => { /* read online only */ });
})();
)";

// The service worker after its list of files: the whole site cached at installation, old
// caches of the site dropped, every request answered from the cache first (an address's
// query, as search.html?q= and reader.html?article=, does not change the file).
constexpr char kWorker[] = R"(
self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((kept) => kept || fetch(event.request)));
});
)";

}  // namespace

size_t write_offline_files(SiteDirectory& site, const Image& first_page, std::string_view name) {
  site.write("icon-192.png", encode_png(icon_of(first_page, 192)));
  site.write("icon-512.png", encode_png(icon_of(first_page, 512)));
  const std::string title = json_string(name);
  site.write(kWebAppManifest,
             "{\"name\":" + title + ",\"short_name\":" + title +
                 ",\"lang\":\"hu\",\"start_url\":\"index.html\",\"scope\":\"./\","
                 "\"display\":\"standalone\",\"background_color\":\"#101010\","
                 "\"theme_color\":\"#202020\",\"icons\":["
                 "{\"src\":\"icon-192.png\",\"sizes\":\"192x192\",\"type\":\"image/png\"},"
                 "{\"src\":\"icon-512.png\",\"sizes\":\"512x512\",\"type\":\"image/png\"}]}\n");
  site.write(kOfflineScript, kRegister);
  // The cache is named after what the site holds, so that a new export replaces it.
  Sha256 contents;
  std::string files = "const FILES = [";
  bool first = true;
  for (const SiteFile& f : site.files()) {
    contents.add(f.path + " " + f.sha256 + "\n");
    files += std::string(first ? "\n  " : ",\n  ") + json_string(percent_encoded(f.path, true));
    first = false;
  }
  files += "\n];\n";
  site.write(kServiceWorker,
             "'use strict';\n// Keeps the site for reading offline.\nconst PREFIX = "
             "'vellaxo-site ';\nconst CACHE = PREFIX + '" +
                 contents.hex().substr(0, 16) + "';\n" + files + kWorker);
  return 5;
}

}  // namespace vxexport
