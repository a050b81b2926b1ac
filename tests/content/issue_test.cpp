// The demo issue's articles: they convert, fit their columns, place their pictures inside the
// page, and every link names something the issue has.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "article/fonts.h"
#include "article/layout.h"
#include "article/text_format.h"
#include "screen/screen.h"
#include "shell/reader.h"
#include "tools/files/input_file.h"
#include "tools/issuegen/artwork.h"
#include "tools/rig/issue_walk.h"
#include "tools/vxtool/article_markup.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// VX_SOURCE or VX_ISSUE from the environment, else the build's own folders.
fs::path env_path(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (v != nullptr && *v != '\0') {
    return v;
  }
  return name == "VX_SOURCE" ? VX_SOURCE_DEFAULT : VX_ISSUE_DEFAULT;
}

// The articles from their sources: member name -> bytes.
std::map<std::string, Bytes> articles() {
  std::map<std::string, Bytes> out;
  for (const auto& entry : fs::directory_iterator(env_path("VX_SOURCE") / "issue" / "articles")) {
    if (entry.path().extension() == ".txt") {
      std::ifstream f(entry.path(), std::ios::binary);
      const std::string text(std::istreambuf_iterator<char>(f), {});
      out[entry.path().stem().string() + ".TXT"] =
          vxtool::markup_to_article(text, entry.path().string());
    }
  }
  return out;
}

// An article laid out page by page by the reader's own layout (through the rig), noting what
// would look wrong: a line that wraps, an inline picture that leaves its column or its page;
// and the links it lays out.
struct Layout {
  std::vector<size_t> page_starts;
  std::vector<std::string> problems;
  bool has_full_width_line = false;
  std::vector<shell::PageLink> links;
};

// Laid out by the issue walk's engine; an empty container is enough for a text of our own.
Layout lay_out(const Bytes& text, uint16_t width, const std::vector<kit::PieceSize>& pictures) {
  rig::IssueWalk walk({}, ".");
  Layout out;
  out.page_starts.push_back(0);
  walk.lay_out(text, width, [&](const shell::PageRecord& page) {
    const std::string where = "page " + std::to_string(page.page) + ", line ";
    for (size_t i = 0; i < page.lines.size(); ++i) {
      const shell::PageLine& line = page.lines[i];
      const size_t row = i % article::kLinesPerColumn;
      if (line.wrapped) {
        out.problems.push_back(where + std::to_string(row) + " wraps");
      }
      // A line whose glyphs reach the column's last cell, and that did not wrap, is exactly
      // full.
      out.has_full_width_line |= line.cells.size() == width && !line.wrapped;
      for (const shell::PagePicture& p : line.pictures) {
        if (p.piece >= pictures.size() || p.cell + pictures[p.piece].bytes_per_row > width ||
            row * article::kTextGlyphBytes + pictures[p.piece].rows >
                screen::TextLayer::kSize / screen::TextLayer::kRowBytes) {
          out.problems.push_back(where + std::to_string(row) + ": picture " +
                                 std::to_string(p.piece) + " does not fit");
        }
      }
      if (line.link) {
        out.links.push_back(*line.link);
      }
    }
    out.page_starts.push_back(page.next_page_entry);
    return true;
  });
  out.page_starts.pop_back();  // the entry after the last page
  return out;
}

class DemoIssue : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(env_path("VX_SOURCE").empty());
    articles_ = articles();
    pictures_ = kit::piece_sizes(issuegen::build_inline_pic(issuegen::split_font_file({})));
    // Column widths: the contents has two columns; others as the links that open them say.
    widths_[shell::kContentsName] = article::kTwoColumnWidth;
    for (const auto& [name, text] : articles_) {
      for (const shell::PageLink& l : lay_out(text, article::kTwoColumnWidth, pictures_).links) {
        if (l.kind == shell::LinkKind::kArticle) {
          const uint16_t w = l.column_width;
          EXPECT_TRUE(!widths_.count(l.target) || widths_[l.target] == w)
              << l.target << " both widths";
          widths_[l.target] = w;
        }
      }
    }
  }
  std::map<std::string, Bytes> articles_;
  std::map<std::string, uint16_t> widths_;
  std::vector<kit::PieceSize> pictures_;
};

TEST_F(DemoIssue, EveryArticleIsReachedAndFitsItsColumns) {
  ASSERT_GE(articles_.size(), 7u);
  for (const auto& [name, text] : articles_) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(widths_.count(name)) << "no link opens it";
    const Layout layout = lay_out(text, widths_[name], pictures_);
    EXPECT_TRUE(layout.problems.empty()) << layout.problems.front();
  }
  int article_links = 0;
  for (const shell::PageLink& l : lay_out(articles_[shell::kContentsName], 38, pictures_).links) {
    article_links += l.kind == shell::LinkKind::kArticle;
  }
  EXPECT_GE(article_links, 10);
}

TEST_F(DemoIssue, CoversTheFormatsEdges) {
  // A long article, and one whose last line break fills its page exactly: the next page
  // begins at the end of the text and is empty.
  const Layout charset = lay_out(articles_["CHARSET.TXT"], 80, pictures_);
  EXPECT_GE(charset.page_starts.size(), 12u);
  const Layout proba = lay_out(articles_["PROBA.TXT"], 80, pictures_);
  ASSERT_EQ(proba.page_starts.size(), 2u);
  EXPECT_EQ(proba.page_starts[1], articles_["PROBA.TXT"].size());
  EXPECT_TRUE(proba.has_full_width_line);
  // Every accented letter the text font has, in the Hungarian article.
  const Bytes& magyar = articles_["MAGYAR.TXT"];
  for (uint8_t b : {0xA0, 0x82, 0xA1, 0xA2, 0x94, 0x93, 0xA3, 0x81, 0x96, 0x8F, 0x90, 0x95, 0x99,
                    0xA7, 0x97, 0x9A, 0x98}) {
    EXPECT_NE(std::find(magyar.begin(), magyar.end(), b), magyar.end()) << int(b);
  }
  // Italics, tabs and inline pictures are used.
  for (uint8_t code : {article::kInlinePicture, article::kItalic, article::kTab}) {
    bool used = false;
    for (const auto& [name, text] : articles_) {
      used |= std::find(text.begin(), text.end(), code) != text.end();
    }
    EXPECT_TRUE(used) << int(code);
  }
}

// The built issue followed as the reader follows it: every article member is reached, and
// every link finds what it names, a program as the reader's DOS finds it beside the issue.
TEST_F(DemoIssue, EveryLinkOfTheBuiltIssueFindsWhatItNames) {
  const fs::path issue = env_path("VX_ISSUE");
  const fs::path container = issue / "Vx#4.exe";
  if (!fs::exists(container)) {
    GTEST_SKIP() << "the issue is not packed yet";
  }
  std::string error;
  auto bytes = toolfiles::read_input_file(container, &error);
  ASSERT_TRUE(bytes) << error;
  rig::IssueWalk walk(std::move(*bytes), issue);
  std::set<std::string> reached;
  size_t links = 0;
  walk.follow_articles({.opened = [&](const rig::WalkedArticle& a) { reached.insert(a.name); },
                        .page = nullptr,
                        .link =
                            [&](const rig::WalkedArticle& from, const shell::PageRecord&, uint16_t,
                                const shell::PageLink& l) {
                              SCOPED_TRACE(from.name + " -> " + l.target);
                              ++links;
                              if (l.kind == shell::LinkKind::kProgram) {
                                EXPECT_TRUE(walk.program(l.target));
                              } else {
                                EXPECT_TRUE(walk.member(l.target));
                              }
                            }});
  EXPECT_GE(links, 10u);
  for (const container::DirectoryEntry& e : walk.directory().entries) {
    if (e.name.size() >= 4 && e.name.substr(e.name.size() - 4) == ".TXT") {
      EXPECT_TRUE(reached.count(e.name)) << e.name << " is reached by no link";
    }
  }
}

}  // namespace
