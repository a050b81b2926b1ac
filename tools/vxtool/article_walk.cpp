#include "article_walk.h"

#include "article/text_format.h"

namespace vxtool {

namespace {

constexpr int kLinesPerColumn = 22;
constexpr int kLayerBytesPerRow = 80;
constexpr int kLayerRows = 352;
constexpr int kRowsPerLine = 16;
constexpr size_t kNameField = 13;  // the main loop copies 13 bytes of a name
constexpr size_t kTitleGlyphs = 38;

}  // namespace

ArticleWalk walk_article(const std::vector<uint8_t>& text_bytes, uint16_t width,
                         const std::vector<kit::Piece>& pictures) {
  // The reader's copy: the member and the 00h the loader puts behind it.
  std::vector<uint8_t> text = text_bytes;
  text.push_back(0);
  const size_t end = text_bytes.size();
  ArticleWalk walk;
  const auto at = [&text](size_t i) -> uint8_t { return i < text.size() ? text[i] : 0; };
  size_t page_start = 0;
  for (int page = 0;; ++page) {
    size_t pos = page_start;
    int line = 0;
    size_t line_start = pos;
    int column_base = width == 80 ? 0 : 1;
    bool text_end = false;
    const auto place = [&](int x, size_t offset) {
      return "width " + std::to_string(width) + ", page " + std::to_string(page) + ", line " +
             std::to_string(line % kLinesPerColumn) + (line >= kLinesPerColumn ? " right" : "") +
             ", cell " + std::to_string(x) + " (offset " + std::to_string(offset) + ")";
    };
    while (!text_end && column_base < 80) {
      for (int row = 0; row < kLinesPerColumn && !text_end; ++row, ++line, line_start = pos) {
        int x = 0;
        for (;;) {
          if (pos >= text.size()) {
            text_end = true;
            break;
          }
          const uint8_t b = text[pos++];
          if (b == 0) {
            text_end = true;
            break;
          }
          if (b == 0x20) {
            size_t k = pos;
            while (at(k) == 0x20) {
              ++k;
            }
            if (at(k) == article::kLineFeed || at(k) == article::kCarriageReturn) {
              pos = k;
              continue;
            }
          }
          if (x >= width && b >= 0x20) {
            --pos;
            break;
          }
          if (b >= 0x20) {
            ++x;
            continue;
          }
          if (b == article::kLineFeed) {
            break;
          }
          if (b == article::kCarriageReturn) {
            x = 0;
          } else if (b == article::kTab) {
            x = x <= width - article::kTabCells ? x + article::kTabCells : x;
          } else if (b == article::kInlinePicture) {
            if (pos >= end) {
              walk.problems.push_back(place(x, pos - 1) +
                                      ": an inline picture code without its number ends the text");
              text_end = true;
              break;
            }
            const uint8_t n = text[pos++];
            if (n >= pictures.size()) {
              walk.problems.push_back(place(x, pos - 2) + ": inline picture " + std::to_string(n) +
                                      " is not in VX.PIC (it has " +
                                      std::to_string(pictures.size()) + ")");
            } else {
              const kit::Piece& p = pictures[n];
              const int top = row * kRowsPerLine;
              const int left = column_base + x;
              if (top + p.rows > kLayerRows || left + p.bytes_per_row > kLayerBytesPerRow) {
                walk.cut_pictures.push_back(
                    place(x, pos - 2) + ": inline picture " + std::to_string(n) + " (" +
                    std::to_string(p.bytes_per_row * 8) + " x " + std::to_string(p.rows) +
                    ") runs past the " + (top + p.rows > kLayerRows ? "bottom" : "right edge") +
                    " of the text area and is cut");
              }
            }
          } else if (b == article::kProgramLink || b == article::kTwoColumnLink ||
                     b == article::kOneColumnLink || b == article::kPictureLink) {
            ArticleLink link;
            link.code = b;
            const size_t code_at = pos - 1;
            size_t name_end = pos;
            while (name_end < end && text[name_end] != 0) {
              ++name_end;
            }
            if (name_end >= end) {
              walk.problems.push_back(place(x, code_at) +
                                      ": a link whose name runs into the end of the text");
              text_end = true;
              break;
            }
            link.where = "page " + std::to_string(page) + ", line " +
                         std::to_string(line % kLinesPerColumn) +
                         (line >= kLinesPerColumn ? " right" : "") + " (offset " +
                         std::to_string(code_at) + ")";
            const size_t recorded = (b == article::kTwoColumnLink || b == article::kOneColumnLink)
                                        ? line_start
                                        : code_at;
            if (recorded == 0) {
              link.problems.push_back("the link's recorded offset is 0, so it cannot be followed");
            }
            link.target.assign(text.begin() + static_cast<std::ptrdiff_t>(pos),
                               text.begin() + static_cast<std::ptrdiff_t>(name_end));
            if (b != article::kProgramLink && link.target.size() + 1 > kNameField) {
              link.problems.push_back("the name " + link.target +
                                      " is longer than 12 characters; the reader takes " +
                                      link.target.substr(0, 12));
              link.target.resize(12);
            }
            if (link.target.empty()) {
              link.problems.push_back("the link names nothing");
            }
            if (b == article::kTwoColumnLink || b == article::kOneColumnLink) {
              // The title: bytes of 20h and above from the line's start (leading blanks and
              // tabs passed over) up to the first article link code.
              size_t k = line_start;
              while (at(k) == 0x20 || at(k) == article::kTab) {
                ++k;
              }
              size_t glyphs = 0;
              for (;
                   k < end && at(k) != article::kTwoColumnLink && at(k) != article::kOneColumnLink;
                   ++k) {
                glyphs += at(k) >= 0x20 ? 1 : 0;
              }
              if (glyphs > kTitleGlyphs) {
                link.problems.push_back("the title is " + std::to_string(glyphs) +
                                        " glyphs; the reader shows 38");
              }
            }
            walk.links.push_back(std::move(link));
            pos = name_end + 1;
          }
        }
      }
      column_base += width + 2;
    }
    if (text_end) {
      break;
    }
    if (page == article::kLastPage) {
      walk.problems.push_back("width " + std::to_string(width) +
                              ": the text runs past page 63 (offset " + std::to_string(pos) +
                              "); the reader shows 63 pages");
      break;
    }
    page_start = pos;
  }
  return walk;
}

}  // namespace vxtool
