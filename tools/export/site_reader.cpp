// The web reader's files into the site, and the links that open it.

#include "tools/export/site_reader.h"

#include <stdexcept>

#include "shell/article_state.h"
#include "tools/export/digest.h"
#include "tools/export/site_offline.h"
#include "tools/export/site_text.h"
#include "tools/files/input_file.h"

namespace vxexport {
namespace {

// The files `make web` builds, and the names they take in the site.
constexpr std::pair<const char*, const char*> kReaderFiles[] = {
    {"index.html", kReaderPage},
    {"host.js", "host.js"},
    {"vellaxo.js", "vellaxo.js"},
    {"vellaxo.wasm", "vellaxo.wasm"},
    {"vellaxo.wasm.js", "vellaxo.wasm.js"},
};

constexpr char kReadItLive[] = "Olvasás élőben";
constexpr char kThisPageLive[] = "ez az oldal élőben";
// A member name as the reader holds it (the NUL behind a shorter one included).
constexpr size_t kNameFieldBytes = sizeof(shell::ArticleState::name);

}  // namespace

std::optional<WebReader> load_web_reader(const std::filesystem::path& dir, std::string* error) {
  WebReader reader;
  for (const auto& [built, in_site] : kReaderFiles) {
    auto bytes = toolfiles::read_input_file(dir / built, error);
    if (!bytes) {
      return std::nullopt;
    }
    reader.files.emplace_back(in_site, std::move(*bytes));
  }
  return reader;
}

std::vector<std::filesystem::path> web_reader_places(const std::filesystem::path& program,
                                                     const std::filesystem::path& installed) {
  const std::filesystem::path folder = program.parent_path();
  return {(folder / ".." / "web").lexically_normal(), (folder / installed).lexically_normal()};
}

std::vector<ArticleAction> read_it_live(const ArticleInfo& article) {
  if (article.file == "index.html" && !article.page) {
    return {{kReaderPage, kReadItLive}};  // the reader starts at the contents anyway
  }
  if (article.member.empty() || article.member.size() > kNameFieldBytes) {
    return {};
  }
  const uint16_t page = article.page.value_or(0);
  return {{std::string(kReaderPage) + "?page=" +
               percent_encoded(utf8_from_bytes(article.member) + ":" + std::to_string(page + 1)) +
               "&title=" + percent_encoded(utf8_from_bytes(article.title)) +
               "&width=" + (article.column_width == 80 ? "80" : "38"),
           article.page ? kThisPageLive : kReadItLive}};
}

std::string carrier_script(std::string_view kind, std::span<const uint8_t> bytes) {
  return "vellaxoCarried(\"" + std::string(kind) + "\", \"" + base64(bytes) + "\");\n";
}

size_t write_web_reader(SiteDirectory& site, const WebReader& reader,
                        std::span<const uint8_t> container, std::string_view issue_href,
                        const std::vector<ArticleFile>& pages) {
  // {"NAME WIDTH": "FILE", ...}: the article's page as the reader's address names it.
  std::string pages_json = "{";
  for (const ArticleFile& page : pages) {
    if (pages_json.size() > 1) {
      pages_json += ',';
    }
    pages_json +=
        json_string(utf8_from_bytes(page.member) + " " + std::to_string(page.column_width));
    pages_json += ':';
    pages_json += json_string(page.file);
  }
  pages_json += '}';
  for (const auto& [name, bytes] : reader.files) {
    if (name != kReaderPage) {
      site.write(name, bytes);
      continue;
    }
    // The page reads its issue where the site keeps it.
    constexpr std::string_view kRoot = "<html lang=\"hu\">";
    std::string page(bytes.begin(), bytes.end());
    const size_t at = page.find(kRoot);
    if (at == std::string::npos) {
      throw std::runtime_error(
          "the web reader's page has no <html lang=\"hu\"> to tell it where "
          "the issue is");
    }
    page.replace(at, kRoot.size(),
                 "<html lang=\"hu\" data-issue=\"" + html_escape(issue_href) + "\" data-pages=\"" +
                     html_escape(pages_json) + "\">");
    // ...and, as every page of the site, registers the site for reading offline, so that a
    // first visit to a shared link of the reader keeps the whole site too.
    constexpr std::string_view kHeadEnd = "</head>";
    const size_t head_end = page.find(kHeadEnd);
    if (head_end == std::string::npos) {
      throw std::runtime_error("the web reader's page has no </head> to load " +
                               std::string(kOfflineScript) + " in");
    }
    page.insert(head_end, "<script src=\"" + std::string(kOfflineScript) + "\" defer></script>\n");
    site.write(name, page);
  }
  site.write(kReaderContainerScript, carrier_script("issue", container));
  return reader.files.size() + 1;
}

}  // namespace vxexport
