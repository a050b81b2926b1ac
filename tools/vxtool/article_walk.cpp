// The pages come from the reader's own layout through the issue walk (rig::IssueWalk), so
// the check sees exactly the lines, links and pictures the reader lays out; what it adds is
// the judgement of each one against the member names, the pieces and the limits of the main
// loop.

#include "tools/vxtool/article_walk.h"

#include <algorithm>
#include <optional>
#include <string>

#include "article/fonts.h"
#include "article/layout.h"
#include "article/text_format.h"
#include "screen/screen.h"

namespace vxtool {

namespace {

using article::kLinesPerColumn;
constexpr int kLayerBytesPerRow = screen::TextLayer::kRowBytes;
constexpr int kRowsPerLine = article::kTextGlyphBytes;  // a glyph's rows
using article::kNameField;                              // the main loop copies 13 bytes of a name
constexpr size_t kTitleGlyphs = article::kTitleField - 1;

// The layout reads the text through 16-bit offsets, with the loader's 00h behind it.
constexpr size_t kMaxText = 0xFFFE;

// Judges each page the reader records: its inline pictures and link codes in the text's
// order, then where the page ends.
class Walker {
 public:
  Walker(const std::vector<uint8_t>& text, uint16_t width, const std::vector<kit::Piece>& pictures,
         ArticleWalk& walk)
      : text_(text), width_(width), pictures_(pictures), walk_(walk) {}

  // False: the article ends on this page.
  bool page(const shell::PageRecord& page) {
    page_ = page.page;
    for (size_t i = 0; i < page.lines.size(); ++i) {
      const shell::PageLine& line = page.lines[i];
      const auto n = static_cast<uint16_t>(i);
      size_t p = 0;
      size_t l = 0;
      while (p < line.pictures.size() || l < line.link_codes.size()) {
        if (l == line.link_codes.size() ||
            (p < line.pictures.size() &&
             line.pictures[p].code_offset < line.link_codes[l].code_offset)) {
          const shell::PagePicture& picture = line.pictures[p++];
          inline_picture(n, picture.cell, picture.piece, picture.code_offset);
        } else {
          const shell::LinkCode& code = line.link_codes[l++];
          link(n, code.cell, code.code_offset, code.recorded);
        }
      }
    }
    return end_page(page.page, page.next_page_entry, page.full_at);
  }

 private:
  // A name that runs into the end of the text ends the article there; so does the last page,
  // after which the text must not run on.
  bool end_page(uint16_t page, uint16_t next_page_entry, std::optional<uint16_t> full_at) {
    if (!text_cut_ && next_page_entry != article::kNoNextPage) {
      return true;
    }
    if (page == article::kLastPage && !text_cut_ && full_at && *full_at < text_.size() &&
        text_[*full_at] != 0) {
      walk_.problems.push_back("width " + std::to_string(width_) +
                               ": the text runs past page 63 (offset " + std::to_string(*full_at) +
                               "); the reader shows 63 pages");
    }
    return false;
  }

  void inline_picture(uint16_t line, uint16_t cell, uint8_t piece, uint16_t offset) {
    if (offset + size_t{1} >= text_.size()) {
      walk_.problems.push_back(place(line, cell, offset) +
                               ": an inline picture code without its number ends the text");
      return;
    }
    if (piece >= pictures_.size()) {
      walk_.problems.push_back(place(line, cell, offset) + ": inline picture " +
                               std::to_string(piece) + " is not in VX.PIC (it has " +
                               std::to_string(pictures_.size()) + ")");
      return;
    }
    const kit::Piece& p = pictures_[piece];
    const int top = (line % kLinesPerColumn) * kRowsPerLine;
    const int left = column_base(line) + cell;
    const screen::LayerFit fit = screen::fit_in_layer(
        static_cast<uint32_t>(top * kLayerBytesPerRow + left), p.rows, p.bytes_per_row);
    if (fit.cut_at_bottom || fit.cut_at_right) {
      walk_.cut_pictures.push_back(
          place(line, cell, offset) + ": inline picture " + std::to_string(piece) + " (" +
          std::to_string(p.bytes_per_row * 8) + " x " + std::to_string(p.rows) +
          ") runs past the " + (fit.cut_at_bottom ? "bottom" : "right edge") +
          " of the text area and is cut");
    }
  }

  void link(uint16_t line, uint16_t cell, uint16_t offset, uint16_t recorded) {
    const uint8_t code = text_[offset];
    const auto name_begin = text_.begin() + offset + 1;
    const auto name_end = std::find(name_begin, text_.end(), uint8_t{0});
    if (name_end == text_.end()) {
      walk_.problems.push_back(place(line, cell, offset) +
                               ": a link whose name runs into the end of the text");
      text_cut_ = true;
      return;
    }
    ArticleLink link;
    link.code = code;
    link.where = "page " + std::to_string(page_) + ", line " + line_name(line) + " (offset " +
                 std::to_string(offset) + ")";
    if (recorded == 0) {
      link.problems.push_back("the link's recorded offset is 0, so it cannot be followed");
    }
    link.target.assign(name_begin, name_end);
    if (code != article::kProgramLink && link.target.size() + 1 > kNameField) {
      link.problems.push_back("the name " + link.target +
                              " is longer than 12 characters; the reader takes " +
                              link.target.substr(0, 12));
      link.target.resize(12);
    }
    if (link.target.empty()) {
      link.problems.push_back("the link names nothing");
    }
    if (code == article::kTwoColumnLink || code == article::kOneColumnLink) {
      const size_t glyphs = title_glyphs(recorded);
      if (glyphs > kTitleGlyphs) {
        link.problems.push_back("the title is " + std::to_string(glyphs) +
                                " glyphs; the reader shows 38");
      }
    }
    walk_.links.push_back(std::move(link));
  }

  int column_base(uint16_t line) const {
    if (width_ == article::kOneColumnWidth) {
      return 0;
    }
    return line < kLinesPerColumn ? 1 : 1 + width_ + 2;
  }
  static std::string line_name(uint16_t line) {
    return std::to_string(line % kLinesPerColumn) + (line >= kLinesPerColumn ? " right" : "");
  }
  std::string place(uint16_t line, uint16_t cell, uint16_t offset) const {
    return "width " + std::to_string(width_) + ", page " + std::to_string(page_) + ", line " +
           line_name(line) + ", cell " + std::to_string(cell) + " (offset " +
           std::to_string(offset) + ")";
  }
  // The title the main loop takes from the line: bytes of 20h and above from the line's
  // start (leading blanks and tabs passed over) up to the first article link code.
  size_t title_glyphs(size_t k) const {
    while (k < text_.size() && (text_[k] == ' ' || text_[k] == article::kTab)) {
      ++k;
    }
    size_t glyphs = 0;
    for (; k < text_.size() && text_[k] != article::kTwoColumnLink &&
           text_[k] != article::kOneColumnLink;
         ++k) {
      glyphs += text_[k] >= 0x20 ? 1 : 0;
    }
    return glyphs;
  }

  const std::vector<uint8_t>& text_;
  uint16_t width_;
  const std::vector<kit::Piece>& pictures_;
  ArticleWalk& walk_;
  int page_ = 0;
  bool text_cut_ = false;
};

}  // namespace

ArticleWalk walk_article(rig::IssueWalk& issue, const std::vector<uint8_t>& text_bytes,
                         uint16_t width, const std::vector<kit::Piece>& pictures) {
  // The reader's copy: the member and the 00h the loader puts behind it.
  const std::vector<uint8_t> text(
      text_bytes.begin(),
      text_bytes.begin() + static_cast<std::ptrdiff_t>(std::min(text_bytes.size(), kMaxText)));
  ArticleWalk walk;
  Walker walker(text, width, pictures, walk);
  issue.lay_out(text, width, [&](const shell::PageRecord& page) { return walker.page(page); });
  return walk;
}

}  // namespace vxtool
