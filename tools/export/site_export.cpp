// Lays out every article the contents reaches (and every other article member), decodes the
// pictures, renders the song, and writes the pages, images, index and manifest.

#include "tools/export/site_export.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "article/fonts.h"
#include "container/directory_reader.h"
#include "music/music.h"
#include "os/program_file.h"
#include "os/regular_file.h"
#include "platform/dos/dos_names.h"
#include "screen/screen.h"
#include "shell/page_record.h"
#include "shell/reader.h"
#include "tools/export/digest.h"
#include "tools/export/flac_writer.h"
#include "tools/export/png_bytes.h"
#include "tools/export/site_assets.h"
#include "tools/export/site_bag.h"
#include "tools/export/site_map.h"
#include "tools/export/site_offline.h"
#include "tools/export/site_text.h"
#include "tools/files/input_file.h"

namespace vxexport {
namespace {

constexpr char kSiteName[] = "Vellaxo #4";
constexpr char kMusicFile[] = "music.flac";
// The page images: screen rows 0-399 (the title band and the text area).
constexpr int kPageImageWidth = 640;
constexpr int kPageImageHeight = 400;
constexpr char kMusicScriptFile[] = "music.js";
constexpr char kContainerName[] = "Vx#4.exe";

using shell::PageCell;
using shell::PageLine;
using shell::PagePicture;

// The search index, as JSON and, so that the search works from file:// too, as a script
// that sets the same object; both written entry by entry.
class SearchIndex {
 public:
  explicit SearchIndex(SiteDirectory& site)
      : json_(site.open_stream("search-index.json")), script_(site.open_stream("search-index.js")) {
    json_.write("{\"pages\":[");
    script_.write("window.vxSearchIndex = {\"pages\":[");
  }
  void add(const std::string& href, const std::string& title, size_t page,
           const std::string& text) {
    const std::string entry =
        std::string(count_++ ? ",\n" : "\n") + "{\"href\":" + json_string(href) +
        ",\"title\":" + json_string(title) + ",\"page\":" + std::to_string(page) +
        ",\"text\":" + json_string(text) + "}";
    json_.write(entry);
    script_.write(entry);
  }
  void finish() {
    json_.write("\n]}\n");
    script_.write("\n]}\n;\n");
    json_.commit();
    script_.commit();
  }

 private:
  SiteDirectory::Stream json_;
  SiteDirectory::Stream script_;
  size_t count_ = 0;
};

class SiteBuilder {
 public:
  SiteBuilder(IssueView& issue, SiteDirectory& site, const ExportOptions& options)
      : issue_(issue),
        site_(site),
        options_(options),
        map_(issue, options.original_folder, result_.problems),
        articles_(map_.articles),
        pictures_(map_.pictures),
        uses_(map_.uses) {}

  ExportResult run() {
    // Where every link leads is known (the site's map, from the issue walk) before each article
    // is laid out once more for its images and text. Only one page is held at a time, so
    // memory does not grow with the pages.
    export_pictures();
    export_inline_pictures();
    export_music();
    SearchIndex search(site_);
    for (size_t i = 0; i < articles_.size(); ++i) {
      write_article(i, search);
    }
    if (!articles_.front().error.empty()) {
      write_fallback_index();
    }
    for (const Picture& p : pictures_) {
      if (p.error.empty()) {
        write_picture_page(p);
      }
    }
    search.finish();
    result_.files += 2;
    write_search_page();
    write("style.css", kStyleSheet);
    if (music_) {
      write(kMusicScriptFile, kMusicScript);
    }
    write_original();
    if (options_.more_files) {
      std::vector<ArticleFile> pages;
      for (const Article& a : articles_) {
        if (a.error.empty()) {
          pages.push_back({a.key.name, a.key.width, a.file});
        }
      }
      result_.files += options_.more_files(site_, pages);
    }
    result_.files += write_offline_files(site_, first_page_, kSiteName);
    write_manifest();
    if (options_.checksum_file) {
      write(kChecksumFile, checksum_lines(site_.files()));
    }
    return result_;
  }

 private:
  void write(const std::string& name, std::string_view bytes) {
    site_.write(name, bytes);
    ++result_.files;
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    site_.write(name, bytes);
    ++result_.files;
  }
  void problem(const std::string& member, const std::string& what) {
    result_.problems.push_back(utf8_from_bytes(member) + ": " + what);
  }
  bool has_member(const std::string& name) const { return issue_.has_member(name); }

  static std::string page_image(const std::string& image_stem, size_t page) {
    return image_stem + "-" + std::to_string(page + 1) + ".png";
  }

  void export_pictures() {
    for (Picture& p : pictures_) {
      MemberUse& use = uses_[p.name];
      use.kind = "picture";
      if (!has_member(p.name)) {
        p.error = "no such member";
        problem(p.name, "a picture link names a missing member");
        continue;
      }
      try {
        const Image image = issue_.picture(p.name);
        p.width = image.width;
        p.height = image.height;
        p.video_mode = image.video_mode;
        p.colours = image.colours;
        write(p.image, encode_png(image));
        use.became = {p.file, p.image};
      } catch (const rig::EngineError& e) {
        p.error = rig::engine_failure(e);
        problem(p.name, "not decoded: " + p.error);
      }
    }
  }

  void export_inline_pictures() {
    for (const uint8_t piece : map_.pieces) {
      const auto image = issue_.inline_picture(piece);
      if (!image) {
        continue;
      }
      const std::string file = "inline-" + std::to_string(piece) + ".png";
      write(file, encode_png(*image));
      inline_[piece] = {file, image->width, image->height};
      uses_[screen::kInlinePicturesMember].became.push_back(file);
    }
  }

  void export_music() {
    if (!has_member(music::kModuleMember)) {
      return;
    }
    const SongPass pass = issue_.song_pass(options_.speed_value, options_.max_song_seconds);
    if (pass.samples.empty()) {
      problem(music::kModuleMember, "no sound rendered");
      return;
    }
    write(kMusicFile, encode_flac(pass.samples, pass.rate_hz, music_tags(pass)));
    music_ = true;
    song_samples_ = pass.samples.size();
    song_rate_ = pass.rate_hz;
    MemberUse& use = uses_[music::kModuleMember];
    use.became = {kMusicFile};
    char note[160];
    std::snprintf(note, sizeof(note), "one pass of the song: %zu samples at %u Hz (%.3f s)%s",
                  pass.samples.size(), pass.rate_hz,
                  static_cast<double>(pass.samples.size()) / pass.rate_hz,
                  pass.ended ? "" : ", cut: the song does not come back to its start");
    use.note = note;
    if (!pass.ended) {
      problem(music::kModuleMember, "the song does not come back to its start; cut");
    }
  }

  // Title, issue, and how the pass was made.
  FlacTags music_tags(const SongPass& pass) const {
    std::string title = utf8_from_bytes(pass.song_name);
    while (!title.empty() && title.back() == ' ') {
      title.pop_back();
    }
    char how[400];
    std::snprintf(how, sizeof(how),
                  "One pass of %s, from its first sample to the last before it starts again, so "
                  "that it loops as the reader plays it: the reader's own music driver on the "
                  "D/A converter at %u Hz (speed value %u), unsigned 8-bit mono. Rendered by %s.",
                  music::kModuleMember, pass.rate_hz, options_.speed_value, options_.tool.c_str());
    return {{"TITLE", title.empty() ? std::string(kSiteName) : title},
            {"ALBUM", kSiteName},
            {"DESCRIPTION", how}};
  }

  // --- Pages --------------------------------------------------------------------------

  std::string head(const std::string& title_utf8) const {
    std::string h =
        "<!doctype html>\n<html lang=\"hu\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
        "<title>" +
        html_escape(title_utf8.rfind(kSiteName, 0) == 0 ? title_utf8
                                                        : title_utf8 + " – " + kSiteName) +
        "</title>\n<link rel=\"icon\" href=\"data:,\">\n"
        "<link rel=\"stylesheet\" href=\"style.css\">\n<script src=\"" +
        std::string(kOfflineScript) +
        "\" defer></script>\n</head>\n<body>\n"
        "<a class=\"skip\" href=\"#main\">Ugrás a szövegre</a>\n"
        "<header class=\"site\">\n<nav aria-label=\"Navigáció\"><a href=\"index.html\">"
        "Tartalom</a> <a href=\"search.html\">Keresés</a> <a href=\"" +
        std::string(kOriginalPage) + "\">Eredeti</a></nav>\n";
    if (music_) {
      // One pass of the song, played in a loop as the reader plays it; music.js carries it
      // on from page to page.
      h += "<audio class=\"music\" controls loop preload=\"metadata\" src=\"" +
           std::string(kMusicFile) + "\" data-rate=\"" + std::to_string(song_rate_) +
           "\" title=\"Zene\"></audio>\n<script src=\"" + kMusicScriptFile + "\" defer></script>\n";
    }
    return h + "</header>\n<main id=\"main\" tabindex=\"-1\">\n";
  }

  static std::string foot() { return "</main>\n</body>\n</html>\n"; }

  // What an inline picture shows, for those who do not see it: the words on its line, which
  // the picture illustrates, else which piece of which member it is.
  static std::string inline_alt(const PageLine& line, uint8_t piece) {
    const std::string words = line.words();
    return words.empty() ? "Kép: " + std::string(screen::kInlinePicturesMember) + ", " +
                               std::to_string(piece + 1) + ". darab"
                         : "Kép: " + words;
  }

  // One line: glyphs (runs of italics as emphasis), inline pictures where they start, and
  // the whole visible line as the link when it carries one.
  std::string line_html(const PageLine& line) {
    size_t end = line.cells.size();
    for (const PagePicture& p : line.pictures) {
      end = std::max<size_t>(end, p.cell + 1u);
    }
    const auto visible = [&](size_t i) {
      if (i < line.cells.size() && line.cells[i].glyph != 0 && line.cells[i].glyph != ' ') {
        return true;
      }
      for (const PagePicture& p : line.pictures) {
        if (p.cell == i && inline_.count(p.piece)) {
          return true;
        }
      }
      return false;
    };
    while (end > 0 && !visible(end - 1)) {
      --end;
    }
    size_t first = 0;
    while (first < end && !visible(first)) {
      ++first;
    }
    std::string body;
    bool italic = false;
    size_t covered_until = 0;  // blank cells under an inline picture take no room in the text
    for (size_t i = first; i < end; ++i) {
      for (const PagePicture& p : line.pictures) {
        const auto found = inline_.find(p.piece);
        if (p.cell == i && found != inline_.end()) {
          const auto& [file, width, height] = found->second;
          body += "<img class=\"inline\" src=\"" + file + "\" width=\"" + std::to_string(width) +
                  "\" height=\"" + std::to_string(height) + "\" alt=\"" +
                  html_escape(inline_alt(line, p.piece)) + "\">";
          covered_until = std::max(covered_until, i + static_cast<size_t>(width) / 8);
        }
      }
      const PageCell cell = i < line.cells.size() ? line.cells[i] : PageCell{};
      if (i < covered_until && (cell.glyph == 0 || cell.glyph == ' ')) {
        continue;
      }
      const bool cell_italic = cell.glyph != 0 && cell.italic;
      if (cell_italic != italic) {
        body += cell_italic ? "<em>" : "</em>";
        italic = cell_italic;
      }
      body += cell.glyph == 0
                  ? std::string(" ")
                  : html_escape(utf8_from_bytes(std::string(1, static_cast<char>(cell.glyph))));
    }
    if (italic) {
      body += "</em>";
    }
    std::string html(first, ' ');
    if (!line.link) {
      return html + body;
    }
    const shell::PageLink& link = *line.link;
    if (link.kind == shell::LinkKind::kProgram) {
      // Shown with its path; never a link to anything that runs.
      return html + "<span class=\"program\">" + body +
             "</span> <code class=\"path\" title=\"program\">" +
             html_escape(utf8_from_bytes(link.target)) + "</code>";
    }
    const std::string href = map_.href_of(link);
    if (href.empty()) {
      return html + "<span class=\"broken\" title=\"" + html_escape(utf8_from_bytes(link.target)) +
             "\">" + body + "</span>";
    }
    if (body.empty()) {
      body = html_escape(utf8_from_bytes(link.target));
    }
    return html + "<a href=\"" + href + "\">" + body + "</a>";
  }

  void write_article(size_t index, SearchIndex& search) {
    const Article& a = articles_[index];
    if (!a.error.empty()) {
      return;
    }
    const std::string title = utf8_from_bytes(a.title.empty() ? a.key.name : a.title);
    std::string html = head(title);
    html += "<h1>" + html_escape(title) + "</h1>\n<nav class=\"pages\" aria-label=\"Oldalak\">";
    for (size_t p = 0; p < a.pages; ++p) {
      html += "<a href=\"#page-" + std::to_string(p + 1) + "\">" + shell::page_heading(p) + "</a> ";
    }
    if (options_.article_actions) {
      for (const ArticleAction& action :
           options_.article_actions({a.key.name, a.file, a.key.width, a.title, std::nullopt})) {
        html += "<a class=\"action\" href=\"" + html_escape(action.href) + "\">" +
                html_escape(action.label) + "</a> ";
      }
    }
    html += "</nav>\n";
    // Each page's image, and its text.
    issue_.lay_out_article(
        a.key.name, a.key.width, a.title, true, [&](LaidOutPage& page, size_t p) {
          const std::string image = page_image(a.image_stem, p);
          write(image, encode_png(page.image));
          if (a.file == "index.html" && p == 0) {
            first_page_ = page.image;  // the app's icon is made from it
          }
          const std::string n = std::to_string(p + 1);
          const std::string heading = shell::page_heading(p);
          html += "<section class=\"page\" id=\"page-" + n + "\">\n<h2>" + heading;
          if (options_.article_actions) {
            for (const ArticleAction& action : options_.article_actions(
                     {a.key.name, a.file, a.key.width, a.title, static_cast<uint16_t>(p)})) {
              html += " <a class=\"action\" href=\"" + html_escape(action.href) + "\">" +
                      html_escape(action.label) + "</a>";
            }
          }
          html += "</h2>\n";
          html += "<img class=\"screen\" src=\"" + image + "\" width=\"" +
                  std::to_string(2 * kPageImageWidth) + "\" height=\"" +
                  std::to_string(2 * kPageImageHeight) + "\" alt=\"" + heading +
                  ", ahogy az olvasó mutatja\">\n";
          html += "<pre class=\"text columns-" + std::to_string(a.key.width) + "\">";
          const size_t per_column = a.key.width == 80 ? page.lines.size() : page.lines.size() / 2;
          for (size_t i = 0; i < page.lines.size(); ++i) {
            if (i == per_column && i < page.lines.size()) {
              html += "\n";  // the second column follows the first
            }
            html += line_html(page.lines[i]) + "\n";
          }
          html += "</pre>\n</section>\n";
          search.add(a.file + "#page-" + n, title, p + 1, page.text());
        });
    write(a.file, html + foot());
  }

  // Without a contents article the first page lists what the container holds.
  void write_fallback_index() {
    std::string html = head(kSiteName);
    html += "<h1>" + std::string(kSiteName) + "</h1>\n<ul class=\"members\">\n";
    for (const Article& a : articles_) {
      if (a.error.empty()) {
        html += "<li><a href=\"" + a.file + "\">" +
                html_escape(utf8_from_bytes(a.title.empty() ? a.key.name : a.title)) +
                "</a></li>\n";
      }
    }
    for (const Picture& p : pictures_) {
      if (p.error.empty()) {
        html += "<li><a href=\"" + p.file + "\">" + html_escape(utf8_from_bytes(p.name)) +
                "</a></li>\n";
      }
    }
    write("index.html", html + "</ul>\n" + foot());
  }

  void write_picture_page(const Picture& p) {
    const std::string name = utf8_from_bytes(p.name);
    // What the picture is, for those who do not see it: its size and its video mode.
    char mode[32];
    std::snprintf(mode, sizeof(mode), "%02Xh", p.video_mode);
    const std::string described = std::to_string(p.width) + " × " + std::to_string(p.height) +
                                  " képpont, " + std::to_string(p.colours) + " szín (VGA " + mode +
                                  " mód)";
    std::string html = head(name);
    html += "<h1>" + html_escape(name) +
            "</h1>\n<figure class=\"picture\">\n<img class=\"picture\" src=\"" + p.image +
            "\" width=\"" + std::to_string(p.width) + "\" height=\"" + std::to_string(p.height) +
            "\" alt=\"Kép: " + html_escape(name) + ", " + described + "\">\n<figcaption>" +
            described + "</figcaption>\n</figure>\n";
    // Back to every page that links here.
    std::string back;
    for (const LinkingPage& from : p.linked_from) {
      const Article& a = articles_[from.article];
      if (!a.error.empty()) {
        continue;
      }
      back += "<li><a href=\"" + a.file + "#page-" + std::to_string(from.page + 1) + "\">" +
              html_escape(utf8_from_bytes(a.title.empty() ? a.key.name : a.title)) + ", " +
              shell::page_heading(from.page) + "</a></li>\n";
    }
    if (!back.empty()) {
      html += "<nav class=\"back\" aria-label=\"Vissza\">\n<p>Vissza ide:</p>\n<ul>\n" + back +
              "</ul>\n</nav>\n";
    }
    write(p.file, html + foot());
  }

  void write_search_page() {
    write("search.js",
          std::string(kSearchScript) + shell::kPageHeadingAfterNumber + kSearchScriptRest);
    std::string html = head("Keresés");
    html += kSearchBody;
    write("search.html", html + foot());
  }

  // The issue as it came, in a folder of its own: the container and the programs its links
  // name (found beside the container as the reader finds them; plain files only, never
  // through a link), with a page that lists them.
  void write_original() {
    SiteDirectory original = site_.subfolder(kOriginalFolder);
    original.write(kContainerName, issue_.bytes());
    ++result_.files;
    std::set<std::string> copied;
    for (const std::string& link : map_.programs) {
      const auto file = program_file(link);
      if (!file) {
        problem(link, "the program a link names is not beside the container");
        continue;
      }
      const std::string name = file->filename().string();
      if (!copied.insert(name).second) {
        continue;
      }
      // Only what the reader would run: a program of the issue by its checks (program_file.h),
      // its bytes read through the descriptor they were checked through. A document or a
      // key lying beside the container is never published.
      std::string reason;
      const auto program = os::ProgramFile::open(options_.original_folder, *file, &reason);
      if (!program) {
        problem(link, "left out of the site, not a program the reader would run: " + reason);
        continue;
      }
      std::vector<uint8_t> bytes;
      if (!read_program(program->fd(), bytes)) {
        problem(link, "left out of the site: it cannot be read");
        continue;
      }
      original.write(name, bytes);
      ++result_.files;
    }
    std::string html = head("Az eredeti lapszám");
    html +=
        "<h1>Az eredeti lapszám</h1>\n<p>A lapszám úgy, ahogy megjelent: a program a "
        "cikkekkel, képekkel és a zenével, meg a programok, amelyeket a hivatkozásai "
        "indítanak. Egy mappába másolva az olvasó innen olvassa.</p>\n"
        "<table class=\"files\">\n<tr><th>Fájl</th><th>Méret (bájt)</th><th>SHA-256</th></tr>\n";
    const std::string prefix = std::string(kOriginalFolder) + "/";
    for (const SiteFile& f : site_.files()) {
      if (f.path.rfind(prefix, 0) != 0) {
        continue;
      }
      html += "<tr><td><a href=\"" + percent_encoded(f.path, true) + "\">" +
              html_escape(f.path.substr(prefix.size())) + "</a></td><td>" + std::to_string(f.size) +
              "</td><td><code>" + f.sha256 + "</code></td></tr>\n";
    }
    html +=
        "</table>\n<p>A webhely minden fájljának méretét és SHA-256 összegét a "
        "<a href=\"manifest.json\">manifest.json</a> sorolja fel; a "
        "<code>vxtool verify-site MAPPA</code> parancs ellenőrzi őket.</p>\n";
    write(kOriginalPage, html + foot());
  }

  // A program's bytes from the start, through its descriptor; false past kMaxInputFileBytes.
  static bool read_program(int fd, std::vector<uint8_t>& bytes) {
    uint8_t buffer[1 << 16];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
      if (n < 0 && errno == EINTR) {
        continue;
      }
      if (n <= 0) {
        return n == 0;
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
      at += n;
      if (bytes.size() > os::kMaxInputFileBytes) {
        return false;
      }
    }
  }

  // The file a program link names in the issue's folder, found by the DOS name rule the
  // reader's files follow (platform/dos/dos_names.h): one name, no folders; a plain file,
  // never through a link.
  std::optional<std::filesystem::path> program_file(const std::string& link) const {
    namespace fs = std::filesystem;
    if (options_.original_folder.empty() || link.empty() ||
        link.find_first_of("\\/:") != std::string::npos || link == "." || link == "..") {
      return std::nullopt;
    }
    const std::optional<fs::path> found = platform::find_dos_name(options_.original_folder, link);
    std::error_code ec;
    if (!found || !fs::is_regular_file(fs::symlink_status(*found, ec)) ||
        !SiteDirectory::plain_name(found->filename().string())) {
      return std::nullopt;
    }
    return found;
  }

  // What became of every member, and every file of the site with its size and SHA-256: the
  // last file written, listing all the others.
  void write_manifest() {
    SiteDirectory::Stream out = site_.open_stream("manifest.json");
    const std::vector<uint8_t>& bytes = issue_.bytes();
    const container::Directory directory = container::read_directory(bytes);
    std::string json =
        "{\n\"site\":" + json_string(kSiteName) + ",\n\"tool\":" + json_string(options_.tool) +
        ",\n\"options\":{\"with_reader\":" + (options_.with_reader ? "true" : "false") +
        ",\"speed_value\":" + std::to_string(options_.speed_value) +
        ",\"max_song_seconds\":" + std::to_string(options_.max_song_seconds) + "}";
    if (!options_.date.empty()) {
      json += ",\n\"date\":" + json_string(options_.date);
    }
    json += ",\n\"container\":{\"file\":" +
            json_string(std::string(kOriginalFolder) + "/" + kContainerName) +
            ",\"size\":" + std::to_string(bytes.size()) +
            ",\"sha256\":" + json_string(sha256_hex(bytes)) + "},\n\"members\":[";
    std::map<std::string, std::vector<size_t>> articles_of;
    for (size_t i = 0; i < articles_.size(); ++i) {
      if (articles_[i].error.empty()) {
        articles_of[articles_[i].key.name].push_back(i);
      }
    }
    for (size_t i = 0; i < issue_.members().size(); ++i) {
      const MemberEntry& m = issue_.members()[i];
      MemberUse use = uses_.count(m.name) ? uses_[m.name] : MemberUse{"other", {}, "not exported"};
      for (const size_t a : articles_of[m.name]) {
        use.became.push_back(articles_[a].file);
        for (size_t p = 0; p < articles_[a].pages; ++p) {
          use.became.push_back(page_image(articles_[a].image_stem, p));
        }
      }
      json += std::string(i ? ",\n" : "\n") + "{\"name\":" + json_string(utf8_from_bytes(m.name));
      // Where the directory places it, and its bytes' digest when they lie in the file.
      if (i < directory.entries.size() && directory.entries[i].name == m.name) {
        const container::DirectoryEntry& e = directory.entries[i];
        json += ",\"offset\":" + std::to_string(e.offset);
        if (const auto member = container::member_bytes(bytes, e)) {
          json += ",\"sha256\":" + json_string(sha256_hex(*member));
        }
      }
      json += ",\"size\":" + std::to_string(m.size) + ",\"kind\":" + json_string(use.kind) +
              ",\"became\":[";
      for (size_t k = 0; k < use.became.size(); ++k) {
        json += (k ? "," : "") + json_string(use.became[k]);
      }
      json += "]";
      if (!use.note.empty()) {
        json += ",\"note\":" + json_string(use.note);
      }
      json += "}";
      out.write(json);
      json.clear();
    }
    json += "\n],\n\"music\":";
    if (music_) {
      json += "{\"file\":" + json_string(kMusicFile) +
              ",\"samples\":" + std::to_string(song_samples_) +
              ",\"rate\":" + std::to_string(song_rate_) + "}";
    } else {
      json += "null";
    }
    json += ",\n\"problems\":[";
    for (size_t i = 0; i < result_.problems.size(); ++i) {
      json += std::string(i ? "," : "") + "\n" + json_string(result_.problems[i]);
    }
    json += "],\n\"files\":[";
    out.write(json);
    const std::vector<SiteFile> files = site_.files();
    for (size_t i = 0; i < files.size(); ++i) {
      out.write(std::string(i ? ",\n" : "\n") + "{\"path\":" + json_string(files[i].path) +
                ",\"size\":" + std::to_string(files[i].size) +
                ",\"sha256\":" + json_string(files[i].sha256) + "}");
    }
    out.write("\n]\n}\n");
    out.commit();
    ++result_.files;
  }

  IssueView& issue_;
  SiteDirectory& site_;
  const ExportOptions& options_;
  ExportResult result_;
  SiteMap map_;
  std::vector<Article>& articles_;
  std::vector<Picture>& pictures_;
  std::map<std::string, MemberUse>& uses_;
  std::map<uint8_t, std::tuple<std::string, int, int>> inline_;
  Image first_page_;  // the first page of the contents
  bool music_ = false;
  size_t song_samples_ = 0;
  uint32_t song_rate_ = 0;
};

}  // namespace

ExportResult export_site(IssueView& issue, SiteDirectory& site, const ExportOptions& options) {
  return SiteBuilder(issue, site, options).run();
}

}  // namespace vxexport
