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
#include "article_markup.h"
#include "artwork.h"
#include "container_file.h"
#include "engine.h"
#include "shell/reader.h"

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

struct Link {
  uint8_t code;
  std::string name;
};

// An article laid out page by page by the reader's own layout (through the rig), noting what
// would look wrong: a line that wraps, an inline picture that leaves its column or its page;
// and the links it lays out.
struct Layout {
  std::vector<size_t> page_starts;
  std::vector<std::string> problems;
  bool has_full_width_line = false;
  std::vector<Link> links;
};

class LayoutNotes : public article::LayoutObserver {
 public:
  LayoutNotes(const Bytes& text, uint16_t width, const std::vector<kit::PieceSize>& pictures,
              Layout& out)
      : text_(text), width_(width), pictures_(pictures), out_(out) {}

  void start_page(size_t page) {
    page_ = "page " + std::to_string(page);
    last_glyph_ = {};
    current_ = 0xFFFF;
    wrapped_ = 0xFFFF;
  }
  void glyph(uint16_t line, uint16_t cell, uint8_t, uint8_t) override {
    end_line_if_new(line);
    last_glyph_ = {line, cell};
    current_ = line;
  }
  void inline_picture(uint16_t line, uint16_t cell, uint8_t piece, uint16_t) override {
    end_line_if_new(line);
    const uint16_t row = line % article::kLinesPerColumn;
    if (piece >= pictures_.size() || cell + pictures_[piece].bytes_per_row > width_ ||
        row * article::kTextGlyphBytes + pictures_[piece].rows >
            screen::TextLayer::kSize / screen::TextLayer::kRowBytes) {
      out_.problems.push_back(page_ + ", line " + std::to_string(row) + ": picture " +
                              std::to_string(piece) + " does not fit");
    }
  }
  void link(uint16_t line, uint16_t, uint16_t code_offset, uint16_t) override {
    end_line_if_new(line);
    Link l{text_[code_offset], ""};
    for (size_t k = code_offset + 1u; k < text_.size() && text_[k] != 0; ++k) {
      l.name.push_back(static_cast<char>(text_[k]));
    }
    out_.links.push_back(l);
  }
  void line_wrapped(uint16_t line, uint16_t) override {
    out_.problems.push_back(page_ + ", line " + std::to_string(line % article::kLinesPerColumn) +
                            " wraps");
    wrapped_ = line;
  }
  void page_full(uint16_t) override { end_line_if_new(0xFFFF); }
  void finish() { end_line_if_new(0xFFFF); }

 private:
  // A line whose last glyph stands in the column's last cell, and that did not wrap, is
  // exactly full.
  void end_line_if_new(uint16_t line) {
    if (line == current_) {
      return;
    }
    if (last_glyph_.line == current_ && last_glyph_.cell + 1 == width_ && wrapped_ != current_) {
      out_.has_full_width_line = true;
    }
    current_ = line;
  }

  struct Cell {
    uint16_t line = 0xFFFF;
    uint16_t cell = 0;
  };
  const Bytes& text_;
  uint16_t width_;
  const std::vector<kit::PieceSize>& pictures_;
  Layout& out_;
  std::string page_;
  Cell last_glyph_;
  uint16_t current_ = 0xFFFF;
  uint16_t wrapped_ = 0xFFFF;
};

Layout lay_out(const Bytes& text, uint16_t width, const std::vector<kit::PieceSize>& pictures) {
  // The glyphs and pieces drawn are not looked at, only where the layout puts them: an empty
  // block stands for the fonts and the pieces.
  constexpr uint16_t kTextSegment = 0x1000;
  constexpr uint16_t kEmptySegment = 0x2000;
  rig::Engine engine;
  engine.blocks() = {kEmptySegment, kEmptySegment, kEmptySegment};
  platform::RealMemory& memory = engine.machine().memory();
  const auto size = static_cast<uint16_t>(text.size());
  for (uint16_t i = 0; i < size; ++i) {
    memory.write8(kTextSegment, i, text[i]);
  }
  memory.write8(kTextSegment, size, 0);
  Layout out;
  LayoutNotes notes(text, width, pictures, out);
  article::PageTable table{};
  for (uint16_t p = 0; p <= article::kLastPage; ++p) {
    out.page_starts.push_back(table[p]);
    notes.start_page(p);
    engine.layout().lay_out_page({kTextSegment, width, static_cast<uint16_t>(2 * p), &table, size},
                                 &notes);
    notes.finish();
    if (table[p + 1u] == article::kNoNextPage) {
      break;
    }
  }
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
      for (const Link& l : lay_out(text, article::kTwoColumnWidth, pictures_).links) {
        if (l.code == article::kTwoColumnLink || l.code == article::kOneColumnLink) {
          const uint16_t w = l.code == article::kTwoColumnLink ? article::kTwoColumnWidth
                                                               : article::kOneColumnWidth;
          EXPECT_TRUE(!widths_.count(l.name) || widths_[l.name] == w) << l.name << " both widths";
          widths_[l.name] = w;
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
  for (const Link& l : lay_out(articles_[shell::kContentsName], 38, pictures_).links) {
    article_links += l.code == article::kTwoColumnLink || l.code == article::kOneColumnLink;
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

TEST_F(DemoIssue, EveryLinkNamesAMemberOfTheBuiltIssue) {
  const fs::path issue = env_path("VX_ISSUE");
  const fs::path container = issue / "Vx#4.exe";
  if (!fs::exists(container)) {
    GTEST_SKIP() << "the issue is not packed yet";
  }
  std::string error;
  const std::vector<std::string> names = toolfiles::member_names(container, &error);
  ASSERT_TRUE(error.empty()) << error;
  const std::set<std::string> members(names.begin(), names.end());
  // Pictures come from their own generator; until it is there its members may be missing.
  const std::set<std::string> pictures = {"BEGIN.LBM", "PIC0D.LBM", "PIC10.LBM", "PIC12.LBM",
                                          "PIC13.LBM"};
  for (const std::string& name : names) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".TXT") {
      continue;
    }
    const auto text = toolfiles::read_member(container, name, &error);
    ASSERT_TRUE(text) << error;
    for (const Link& l : lay_out(*text, article::kOneColumnWidth, pictures_).links) {
      SCOPED_TRACE(name + " -> " + l.name);
      if (l.code == article::kProgramLink) {
        EXPECT_TRUE(fs::exists(issue / l.name));
      } else if (!(l.code == article::kPictureLink && pictures.count(l.name) &&
                   !members.count(l.name))) {
        EXPECT_TRUE(members.count(l.name));
      }
    }
  }
}

}  // namespace
