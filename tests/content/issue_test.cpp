// The demo issue's articles: they convert, fit their columns, place their pictures inside the
// page, and every link names something the issue has.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "article_markup.h"
#include "artwork.h"
#include "member_file.h"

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

std::vector<Link> links_of(const Bytes& text) {
  std::vector<Link> out;
  for (size_t k = 0; k < text.size(); ++k) {
    if (text[k] == 0x05 || text[k] == 0x06 || text[k] == 0x07 || text[k] == 0x08) {
      Link l{text[k], ""};
      for (++k; k < text.size() && text[k] != 0; ++k) {
        l.name.push_back(static_cast<char>(text[k]));
      }
      out.push_back(l);
    } else if (text[k] == 0x01) {
      ++k;
    }
  }
  return out;
}

// Lays an article out page by page as the reader does, noting what would look wrong: a line
// that wraps, an inline picture that leaves its column or its page.
struct Layout {
  std::vector<size_t> page_starts;
  std::vector<std::string> problems;
  bool has_full_width_line = false;
};

Layout lay_out(Bytes text, int width, const std::vector<kit::PieceSize>& pictures) {
  text.push_back(0);
  Layout out;
  size_t pos = 0;
  while (out.page_starts.size() < 64) {
    out.page_starts.push_back(pos);
    const std::string page = "page " + std::to_string(out.page_starts.size() - 1);
    for (int base = width == 80 ? 0 : 1; base < 80; base += width + 2) {
      for (int line = 0; line < 22; ++line) {
        int x = 0;
        while (true) {
          const uint8_t b = text[pos++];
          if (b == 0) {
            return out;
          }
          if (b == 0x20) {
            size_t k = pos;
            while (text[k] == 0x20) {
              ++k;
            }
            if (text[k] == 0x0A || text[k] == 0x0D) {
              pos = k;
              continue;
            }
          }
          if (b >= 0x20 && x >= width) {
            out.problems.push_back(page + ", line " + std::to_string(line) + " wraps");
            --pos;
            break;
          }
          if (b >= 0x20) {
            ++x;
            out.has_full_width_line |= x == width && (text[pos] == 0x0D || text[pos] == 0x0A);
          } else if (b == 0x0A) {
            break;
          } else if (b == 0x0D) {
            x = 0;
          } else if (b == 0x09) {
            x += x <= width - 8 ? 8 : 0;
          } else if (b == 0x01) {
            const uint8_t n = text[pos++];
            if (n >= pictures.size() || x + pictures[n].bytes_per_row > width ||
                line * 16 + pictures[n].rows > 352) {
              out.problems.push_back(page + ", line " + std::to_string(line) + ": picture " +
                                     std::to_string(n) + " does not fit");
            }
          } else if (b >= 0x05 && b <= 0x08) {
            while (pos < text.size() && text[pos++] != 0) {
            }
          }
        }
      }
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
    widths_["TARTALOM.TXT"] = 38;
    for (const auto& [name, text] : articles_) {
      for (const Link& l : links_of(text)) {
        if (l.code == 0x06 || l.code == 0x07) {
          const int w = l.code == 0x06 ? 38 : 80;
          EXPECT_TRUE(!widths_.count(l.name) || widths_[l.name] == w) << l.name << " both widths";
          widths_[l.name] = w;
        }
      }
    }
  }
  std::map<std::string, Bytes> articles_;
  std::map<std::string, int> widths_;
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
  for (const Link& l : links_of(articles_["TARTALOM.TXT"])) {
    article_links += l.code == 0x06 || l.code == 0x07;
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
  for (uint8_t code : {0x01, 0x02, 0x09}) {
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
  const std::vector<std::string> names = vxtool::member_names(container, &error);
  ASSERT_TRUE(error.empty()) << error;
  const std::set<std::string> members(names.begin(), names.end());
  // Pictures come from their own generator; until it is there its members may be missing.
  const std::set<std::string> pictures = {"BEGIN.LBM", "PIC0D.LBM", "PIC10.LBM", "PIC12.LBM",
                                          "PIC13.LBM"};
  for (const std::string& name : names) {
    if (name.size() < 4 || name.substr(name.size() - 4) != ".TXT") {
      continue;
    }
    const auto text = vxtool::read_member(container, name, &error);
    ASSERT_TRUE(text) << error;
    for (const Link& l : links_of(*text)) {
      SCOPED_TRACE(name + " -> " + l.name);
      if (l.code == 0x05) {
        EXPECT_TRUE(fs::exists(issue / l.name));
      } else if (!(l.code == 0x08 && pictures.count(l.name) && !members.count(l.name))) {
        EXPECT_TRUE(members.count(l.name));
      }
    }
  }
}

}  // namespace
