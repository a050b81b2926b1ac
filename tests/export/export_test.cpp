// The export's engine view and its site writer: the text of a page line for line as the
// layout placed it, one pass of the song, and containers whose member names try to write
// outside the output folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "article/fonts.h"
#include "container/container_writer.h"
#include "music/driver/driver.h"
#include "screen/screen.h"
#include "shell/page_record.h"
#include "shell/reader.h"
#include "shell/shown_pages.h"
#include "support/demo_issue.h"
#include "support/test_machine.h"
#include "tools/export/issue_view.h"
#include "tools/export/site_bag.h"
#include "tools/export/site_directory.h"
#include "tools/export/site_export.h"
#include "tools/export/site_reader.h"
#include "tools/export/site_text.h"
#include "tools/export/site_verify.h"
#include "tools/files/container_file.h"
#include "tools/rig/driver_machine.h"

namespace {

namespace fs = std::filesystem;
using vxexport::IssueView;

fs::path demo_container() {
  return vxtest::demo_issue_dir() / "Vx#4.exe";
}

std::string line_string(const shell::PageLine& line) {
  std::string s;
  for (const shell::PageCell& c : line.cells) {
    s += c.glyph == 0 ? ' ' : static_cast<char>(c.glyph);
  }
  return s;
}

std::string italic_marks(const shell::PageLine& line) {
  std::string s;
  for (const shell::PageCell& c : line.cells) {
    s += c.italic ? 'i' : '.';
  }
  return s;
}

TEST(ExportView, PageTextIsTheLayoutsCellsLineForLine) {
  IssueView issue(demo_container());
  const auto pages = issue.lay_out_article("PROBA.TXT", 80, "A test page");
  ASSERT_EQ(pages.size(), 2u);  // the second page is the empty one behind a full first
  const auto& lines = pages[0].lines;
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(line_string(lines[0]), "A TEST PAGE FOR THE LAYOUT");
  EXPECT_EQ(line_string(lines[7]),
            "12345678901234567890123456789012345678901234567890123456789012345678901234567890");
  // A tab moves eight cells on from wherever the line stands: no tab stops.
  EXPECT_EQ(line_string(lines[13]), "        one        two        three        four");
  // Italics run to their closing mark or to the end of the line.
  EXPECT_EQ(italic_marks(lines[10]).substr(0, 9), "iiiiiii..");
  const std::string marks = italic_marks(lines[11]);
  const size_t slanted = line_string(lines[11]).find("slanted");
  EXPECT_EQ(marks.find('i'), slanted);
  EXPECT_EQ(marks.find('.', slanted), std::string::npos);
  // A byte the layout passes over leaves no cell.
  EXPECT_EQ(line_string(lines[15]),
            "A byte the layout does not know, such as this one, is passed over.");
  EXPECT_TRUE(pages[1].lines[0].cells.empty());
  EXPECT_EQ(pages[1].next_page_entry, 0xFFFF);
  EXPECT_EQ(pages[0].image.width, 640);
  EXPECT_EQ(pages[0].image.height, 400);
}

TEST(ExportView, LinksAreFollowedAsTheMainLoopFollowsThem) {
  IssueView issue(demo_container());
  const auto pages = issue.lay_out_article("TARTALOM.TXT", 38, "Contents");
  std::vector<std::string> seen;
  for (const auto& page : pages) {
    for (const auto& line : page.lines) {
      if (line.link) {
        seen.push_back(std::to_string(static_cast<int>(line.link->kind)) + " " + line.link->target +
                       " " + std::to_string(line.link->column_width) + " " + line.link->title);
      }
    }
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen[0], "0 READER.TXT 80 How to use the reader");
  EXPECT_EQ(seen[1], "0 KEYS.TXT 38 Keys and buttons");
  EXPECT_NE(std::find(seen.begin(), seen.end(), "1 BEGIN.LBM 38 "), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), "2 HELLO 38 "), seen.end());
}

TEST(ExportView, OnePassOfTheSongEndsWhereTheSecondPassStarts) {
  IssueView issue(demo_container());
  const vxexport::SongPass pass = issue.song_pass(220, 1200);
  ASSERT_TRUE(pass.ended);
  EXPECT_EQ(pass.rate_hz, 22096u);
  EXPECT_EQ(pass.song_name, "Vellaxo saxophone");
  // The same driver playing for ever gives the same bytes, and then stands where it stood
  // before its first sample: the next sample is the one after which the first row is read.
  std::string error;
  const auto module = toolfiles::read_member(demo_container(), "SAXOPHO.STM", &error);
  ASSERT_TRUE(module);
  rig::DriverMachine machine;
  ASSERT_NE(machine.module_segment(), 0);
  machine.load(*module, 22000, 0x378);
  music::driver::Driver& driver = machine.driver();
  driver.start_playback();
  const music::driver::SequencerState& state = driver.sequencer().state();
  const auto position = [&] {
    return std::vector<int>{state.order_index, state.row, state.ticks_left, state.samples_to_tick};
  };
  const std::vector<int> start = position();
  EXPECT_EQ(start, (std::vector<int>{0, 0, 1, 1}));
  std::vector<uint8_t> forever(pass.samples.size());
  driver.render(forever.data(), forever.size());
  EXPECT_EQ(forever, pass.samples);
  EXPECT_EQ(position(), start);
  driver.stop_playback();
}

// A container whose contents article links to articles under hostile names, with more such
// members that no link reaches.
struct Hostile {
  std::string name;
};

std::vector<uint8_t> demo_member(const char* name) {
  std::string error;
  auto bytes = toolfiles::read_member(demo_container(), name, &error);
  if (!bytes) {
    throw std::runtime_error(error);
  }
  return *bytes;
}

std::string read_text(const fs::path& path) {
  std::ifstream f(path);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ExportSite : public ::testing::Test {
 protected:
  vxtest::TempDir dir;
};

TEST_F(ExportSite, HostileMemberNamesStayInsideTheOutputFolder) {
  const std::vector<std::string> linked = {
      "../../x.TXT", "/tmp/X.TXT", "..",  ".",        "A/B", "A\\B", "\x1b[2J",  "index.html",
      "style.css",   "a b",        "A_B", "\x90.TXT", "-rf", "CON",  "~/.bashrc"};
  const std::vector<std::string> unlinked = {std::string(200, 'A'),
                                             "../../../../etc/passwd",
                                             "manifest.json",
                                             ".hidden",
                                             "a\nb",
                                             "a\rb",
                                             "a\tb",
                                             "THIRTEEN.CHRS",
                                             "FOURTEEN.CHARS"};
  std::string contents = "Contents\r\n";
  for (const std::string& name : linked) {
    contents += "Link\x06" + name + std::string(1, '\0') + "\r\n";
  }
  std::vector<container::MemberData> members = {
      {"TARTALOM.TXT", std::vector<uint8_t>(contents.begin(), contents.end())},
      {article::kFontMember, demo_member(article::kFontMember)},
      {screen::kInlinePicturesMember, demo_member(screen::kInlinePicturesMember)},
      {screen::kPanelMember, demo_member(screen::kPanelMember)},
  };
  for (const auto* names : {&linked, &unlinked}) {
    for (const std::string& name : *names) {
      const std::string text = "Text of " + std::to_string(members.size()) + "\r\n";
      members.push_back({name, std::vector<uint8_t>(text.begin(), text.end())});
    }
  }
  const fs::path container = dir.path() / "issue.bin";
  ASSERT_TRUE(container::write_container(container, members));
  const fs::path out = dir.path() / "out" / "site";
  fs::create_directories(out);
  // A link planted where the site's first page goes must be replaced, not written through.
  const fs::path outside = dir.path() / "outside.html";
  std::ofstream(outside) << "keep";
  fs::create_symlink(outside, out / "index.html");

  {
    IssueView issue(container);
    vxexport::SiteDirectory site(out);
    vxexport::ExportOptions options;
    options.article_actions = [](const vxexport::ArticleInfo& article) {
      return vxexport::read_it_live(article);
    };
    const vxexport::ExportResult result = vxexport::export_site(issue, site, options);
    EXPECT_TRUE(result.problems.empty()) << result.problems.front();
  }

  std::ifstream kept(outside);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep");
  // Nothing beside the output folder, nothing below it but plain files with plain names.
  std::set<std::string> beside;
  for (const auto& e : fs::directory_iterator(dir.path())) {
    beside.insert(e.path().filename().string());
  }
  EXPECT_EQ(beside, (std::set<std::string>{"issue.bin", "out", "outside.html"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), fs::directory_iterator()), 1);
  std::set<std::string> files;
  const std::regex plain("[a-z0-9._-]+");
  for (const auto& e : fs::directory_iterator(out)) {
    const std::string name = e.path().filename().string();
    if (name == vxexport::kOriginalFolder) {
      // The original issue: the container alone (no program links here).
      EXPECT_TRUE(e.is_directory() && !e.is_symlink());
      EXPECT_EQ(std::distance(fs::directory_iterator(e.path()), fs::directory_iterator()), 1);
      EXPECT_TRUE(fs::is_regular_file(e.path() / "Vx#4.exe"));
      continue;
    }
    EXPECT_TRUE(e.is_regular_file() && !e.is_symlink()) << name;
    // The checksum file has the name sha256sum's users expect; every other name is plain.
    EXPECT_TRUE(std::regex_match(name, plain) || name == vxexport::kChecksumFile) << name;
    EXPECT_NE(name.front(), '.') << name;
    files.insert(name);
  }
  // One page per article member, each its own file; the contents is index.html.
  size_t article_pages = 0;
  for (const std::string& f : files) {
    article_pages +=
        f.rfind("article-", 0) == 0 && f.size() > 5 && f.substr(f.size() - 5) == ".html";
  }
  EXPECT_EQ(article_pages, linked.size() + unlinked.size());
  EXPECT_TRUE(files.count("index.html"));
  EXPECT_TRUE(files.count("manifest.json"));
  EXPECT_TRUE(files.count("style.css"));

  // Every article's link to the reader stays a query of reader.html, and names its article;
  // an article the reader cannot open by name (longer than its 13-byte field) has none.
  const std::regex action("class=\"action\" href=\"([^\"]*)\"");
  const std::regex live(
      "reader\\.html\\?page=([A-Za-z0-9%._~-]+)%3A1&amp;title=[A-Za-z0-9%._~-]*&amp;width=(38|80)");
  std::set<std::string> opened;
  for (const std::string& f : files) {
    if (f.rfind("article-", 0) != 0 || f.substr(f.size() - 5) != ".html") {
      continue;
    }
    std::ifstream page(out / f);
    const std::string html(std::istreambuf_iterator<char>(page), {});
    std::smatch link;
    std::smatch query;
    if (!std::regex_search(html, link, action)) {
      continue;
    }
    const std::string href = link[1];
    ASSERT_TRUE(std::regex_match(href, query, live)) << f << ": " << href;
    // ...and each of its pages links to itself in the reader.
    const std::regex page_link(
        "id=\"page-([0-9]+)\">\n<h2>[0-9]+\\. oldal <a class=\"action\" "
        "href=\"reader\\.html\\?page=[^\"]*%3A([0-9]+)&amp;");
    size_t sections = 0;
    size_t page_links = 0;
    for (auto m = std::sregex_iterator(html.begin(), html.end(), page_link);
         m != std::sregex_iterator(); ++m) {
      EXPECT_EQ((*m)[1], (*m)[2]) << f;
      ++page_links;
    }
    for (size_t at = html.find("<section class=\"page\""); at != std::string::npos;
         at = html.find("<section class=\"page\"", at + 1)) {
      ++sections;
    }
    EXPECT_EQ(page_links, sections) << f;
    EXPECT_GT(sections, 0u) << f;
    std::string name;
    const std::string encoded = query[1];
    for (size_t i = 0; i < encoded.size(); ++i) {
      name += encoded[i] == '%'
                  ? static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16))
                  : encoded[i];
      i += encoded[i] == '%' ? 2 : 0;
    }
    opened.insert(name);
  }
  std::set<std::string> names;
  for (const auto* list : {&linked, &unlinked}) {
    for (const std::string& name : *list) {
      if (name.size() <= 13) {
        names.insert(vxexport::utf8_from_bytes(name));
      }
    }
  }
  EXPECT_EQ(opened, names);

  // What the export wrote, verify-site accepts: the manifest's member names, control bytes
  // and letters above 7Fh among them, are found in the container's directory again; and so
  // does the same export as a bag.
  const vxexport::SiteVerification site_verified = vxexport::verify_site(out);
  EXPECT_TRUE(site_verified.problems.empty()) << site_verified.problems.front();
  const fs::path bag = dir.path() / "bag";
  {
    IssueView issue(container);
    vxexport::SiteDirectory payload(bag / vxexport::kBagPayload);
    vxexport::ExportOptions options;
    options.checksum_file = false;
    EXPECT_TRUE(vxexport::export_site(issue, payload, options).problems.empty());
    vxexport::SiteDirectory top(bag);
    vxexport::write_bag_tags(top, payload.files(), {"Hostile", "", "vxtool test", {}});
  }
  const vxexport::SiteVerification bag_verified = vxexport::verify_site(bag);
  EXPECT_TRUE(bag_verified.problems.empty()) << bag_verified.problems.front();
}

// One string of the site's search index (a JSON string, as json_string escapes it) after
// `key` in `entry`.
std::string index_string(const std::string& entry, const std::string& key) {
  size_t i = entry.find("\"" + key + "\":\"");
  if (i == std::string::npos) {
    return "";
  }
  std::string out;
  for (i += key.size() + 4; i < entry.size() && entry[i] != '"'; ++i) {
    if (entry[i] != '\\') {
      out += entry[i];
    } else if (entry[++i] == 'n') {
      out += '\n';
    } else if (entry[i] == 'u') {
      out += static_cast<char>(std::stoi(entry.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      out += entry[i];
    }
  }
  return out;
}

// The whole article the desktop copies (Ctrl+Shift+C) is the exported site's text of it,
// byte for byte: the title, then each page under its heading.
TEST_F(ExportSite, WholeArticleCopiedIsTheSitesText) {
  const fs::path out = dir.path() / "site";
  {
    IssueView issue(demo_container());
    vxexport::SiteDirectory site(out);
    vxexport::ExportOptions options;
    options.original_folder = vxtest::demo_issue_dir();
    const vxexport::ExportResult result = vxexport::export_site(issue, site, options);
    ASSERT_TRUE(result.problems.empty()) << result.problems.front();
  }
  std::vector<std::string> entries;
  std::istringstream index(read_text(out / "search-index.json"));
  for (std::string line; std::getline(index, line);) {
    if (line.rfind("{\"href\":", 0) == 0) {
      entries.push_back(line);
    }
  }
  vxtest::TestMachine t;
  vxtest::copy_demo_issue(t);
  t.dir.write("Vx.Cfg", {0, 0, 220});
  shell::ShownPages shown;
  shell::Reader reader(t.machine, &shown, &shown);
  t.host.set_poll_hook([](platform::InputSink& input) { input.set_buttons(1); });
  reader.start_up();  // the button goes on from the intro to the contents
  t.host.set_poll_hook(nullptr);
  struct Article {
    const char* name;  // empty: the contents, as the reader starts with it
    const char* title;
    uint16_t width;
    const char* file;
  };
  for (const Article& a :
       {Article{"", "", 38, "index.html"},
        Article{"READER.TXT", "How to use the reader", 80, "article-reader.txt.html"},
        Article{"GALLERY.TXT", "The picture gallery", 38, "article-gallery.txt.html"}}) {
    SCOPED_TRACE(a.file);
    if (*a.name != '\0') {
      reader.open_article(a.name, a.title, a.width);
    }
    std::optional<shell::ArticleText> site_text;
    for (const std::string& entry : entries) {
      if (index_string(entry, "href").rfind(std::string(a.file) + "#page-", 0) == 0) {
        if (!site_text) {
          site_text.emplace(index_string(entry, "title"));
        }
        const size_t page = std::stoul(entry.substr(entry.find("\"page\":") + 7)) - 1;
        site_text->add(page, index_string(entry, "text"));
      }
    }
    ASSERT_TRUE(site_text);
    EXPECT_EQ(reader.whole_article(), site_text->text());
  }
}

TEST_F(ExportSite, TheWebReaderComesWholeOrNotAtAll) {
  const fs::path web = dir.path() / "web";
  fs::create_directories(web);
  const char* const built[] = {"index.html", "host.js", "vellaxo.js", "vellaxo.wasm",
                               "vellaxo.wasm.js"};
  std::string error;
  for (const char* name : built) {
    EXPECT_FALSE(vxexport::load_web_reader(web, &error)) << "loaded without " << name;
    EXPECT_NE(error.find(name), std::string::npos) << error;
    std::ofstream(web / name) << (std::string(name) == "index.html"
                                      ? "<html lang=\"hu\"><head></head>"
                                      : "")
                              << "bytes of " << name;
  }
  const auto reader = vxexport::load_web_reader(web, &error);
  ASSERT_TRUE(reader) << error;

  const fs::path out = dir.path() / "site";
  vxexport::SiteDirectory site(out);
  const std::vector<uint8_t> container = demo_member(article::kFontMember);
  EXPECT_EQ(vxexport::write_web_reader(site, *reader, container, "eredeti/Vx%234.exe",
                                       {{"A\"B.TXT", 80, "article-a_b.txt.html"}}),
            6u);
  // The page is told where the site keeps the issue and the page each article became, and
  // registers the site for reading offline.
  EXPECT_EQ(read_text(out / "reader.html"),
            "<html lang=\"hu\" data-issue=\"eredeti/Vx%234.exe\" "
            "data-pages=\"{&quot;A\\&quot;B.TXT 80&quot;:&quot;article-a_b.txt.html&quot;}\">"
            "<head><script src=\"offline.js\" defer></script>\n</head>bytes of index.html");
  EXPECT_EQ(read_text(out / "vellaxo.wasm"), "bytes of vellaxo.wasm");
  // The container again as a script, for a site opened from disk.
  EXPECT_EQ(read_text(out / "vellaxo-issue.js"), vxexport::carrier_script("issue", container));
  const std::vector<uint8_t> abc = {'a', 'b', 'c', 'd'};
  EXPECT_EQ(vxexport::carrier_script("issue", abc), "vellaxoCarried(\"issue\", \"YWJjZA==\");\n");
  EXPECT_FALSE(fs::exists(out / "index.html"));  // the site's own contents page goes there

  // The build's folder beside the program's, then the installed one.
  EXPECT_EQ(vxexport::web_reader_places("/opt/vx/bin/vxtool", "../share/vellaxo/web"),
            (std::vector<fs::path>{"/opt/vx/web", "/opt/vx/share/vellaxo/web"}));
}

size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST_F(ExportSite, MissingTargetsAreNamedAndTheRestIsWritten) {
  struct Case {
    const char* what;
    std::string contents;  // "" for no contents member (a link on the text's first line,
                           // at offset 0, is no link to the reader)
    size_t problems;
    const char* in_index;
  };
  const Case cases[] = {
      {"links to missing members",
       std::string("\r\nGone\x06GONE.TXT\0\r\nNope\x08NOPE.LBM\0\r\nOther\x06OTHER.TXT\0\r\n", 52),
       2, "class=\"broken\""},
      {"no contents article", "", 1, "<ul class=\"members\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<container::MemberData> members = {
        {article::kFontMember, demo_member(article::kFontMember)},
        {screen::kInlinePicturesMember, demo_member(screen::kInlinePicturesMember)},
        {"OTHER.TXT", {'O', 'k', '\r', '\n'}},
    };
    if (!c.contents.empty()) {
      members.push_back(
          {"TARTALOM.TXT", std::vector<uint8_t>(c.contents.begin(), c.contents.end())});
    }
    const fs::path container = dir.path() / "issue.bin";
    ASSERT_TRUE(container::write_container(container, members));
    const fs::path out = dir.path() / (std::string("site-") + std::to_string(c.problems));
    IssueView issue(container);
    vxexport::SiteDirectory site(out);
    const vxexport::ExportResult result = vxexport::export_site(issue, site, {});
    EXPECT_EQ(result.problems.size(), c.problems) << ::testing::PrintToString(result.problems);
    const std::string index = read_text(out / "index.html");
    EXPECT_NE(index.find(c.in_index), std::string::npos) << index;
    EXPECT_NE(index.find("article-other.txt.html"), std::string::npos);
    EXPECT_TRUE(fs::exists(out / "article-other.txt.html"));
    EXPECT_EQ(count_of(read_text(out / "manifest.json"), "\"kind\":\"article\""),
              c.contents.empty() ? 1u : 2u);
  }
}

TEST_F(ExportSite, RefusesNamesThatLeaveTheFolder) {
  vxexport::SiteDirectory site(dir.path());
  for (const char* name : {"../x", "a/b", ".x", "", "..", "a\\b"}) {
    EXPECT_FALSE(vxexport::SiteDirectory::plain_name(name)) << name;
    EXPECT_THROW(site.write(name, std::string_view("x")), std::runtime_error) << name;
  }
  EXPECT_TRUE(vxexport::SiteDirectory::plain_name("article-a.txt.html"));
}

}  // namespace
