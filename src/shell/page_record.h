#pragma once
// A page of an article as the reader lays it out: which article and page it is, its lines of
// cells, the inline pictures and link codes on each line, the lines that wrapped, the link
// each line leads to, and the page table's next entry. One recorder (PageRecorder, the
// layout's observer, told all it needs by the layout itself) makes it and one loop
// (record_pages) goes through an article's pages; the screen's text for copy, speech and
// focus, the browser's live region, the exported site, `vxtool check`, the issue walk and the
// reader's own walk to a kept place all read it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "article/layout.h"
#include "article/text_format.h"
#include "platform/real_memory.h"
#include "shell/links.h"

namespace shell {

struct PageCell {
  uint8_t glyph = 0;  // 0: nothing drawn here
  bool italic = false;
};

// An inline-picture code: piece `piece` drawn from cell `cell`, the code at `code_offset`.
struct PagePicture {
  uint16_t cell = 0;
  uint8_t piece = 0;
  uint16_t code_offset = 0;
};

// A link code the layout met on a line; `recorded` is what the line's LinkTable entry got.
struct LinkCode {
  uint16_t cell = 0;
  uint16_t code_offset = 0;
  uint16_t recorded = 0;
};

struct PageLine {
  std::vector<PageCell> cells;
  std::vector<PagePicture> pictures;
  std::vector<LinkCode> link_codes;  // every link code on the line, in the text's order
  // Where a press on the line leads: the LinkTable entry the last code left, read by
  // read_line_link; nothing when the entry is 0 (no link, or one that cannot be followed).
  std::optional<PageLink> link;
  bool wrapped = false;  // a glyph past the column's last cell went on to the next line

  // The line's glyphs as UTF-8, trailing blanks dropped.
  std::string text() const;
  // The same without leading blanks.
  std::string words() const;
};

struct PageRecord {
  // The article as the record names it (code page bytes; empty for a text laid out on its
  // own): its member name and its title.
  std::string article;
  std::string title;
  uint16_t page = 0;  // 0-based
  uint16_t column_width = article::kTwoColumnWidth;
  std::vector<PageLine> lines;                      // 22 per column, in reading order
  uint16_t next_page_entry = article::kNoNextPage;  // where the next page starts
  std::optional<uint16_t> full_at;                  // a full page: where the next would start

  // The page's lines in reading order (PageLine::text), blank lines at the end dropped,
  // joined by newlines.
  std::string text() const;
};

// A page's heading, "1. oldal" for the first (0-based `page`): its number, then these words.
inline constexpr char kPageHeadingAfterNumber[] = ". oldal";
std::string page_heading(size_t page);

// The whole article as text, as the reader copies it and the exported site has it: the
// title, then each page under its heading.
class ArticleText {
 public:
  explicit ArticleText(std::string title_utf8) : text_(std::move(title_utf8)) {}
  void add(size_t page, const std::string& page_text);
  std::string text() const { return text_ + "\n"; }

 private:
  std::string text_;
};

// Records the page the layout tells it, from page_started (the article, the page and its
// width) to page_done (each line's link read from the text, the page table's next entry).
class PageRecorder : public article::LayoutObserver {
 public:
  void page_started(const article::PageSource& source) override;
  void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) override;
  void inline_picture(uint16_t line, uint16_t cell, uint8_t piece, uint16_t code_offset) override;
  void link(uint16_t line, uint16_t cell, uint16_t code_offset, uint16_t recorded) override;
  void line_wrapped(uint16_t line, uint16_t position) override;
  void page_full(uint16_t position) override;
  void page_done(const article::PageSource& source, const platform::RealMemory& memory) override;

  // The page last laid out.
  const PageRecord& page() const { return page_; }

 private:
  PageRecord page_;
};

// How one page is laid out for the record: drawn on a screen, or traced only.
using PageLayoutStep =
    std::function<void(const article::PageSource& source, article::LayoutObserver& recorder)>;
// Told each page; false stops the loop there.
using PageSink = std::function<bool(const PageRecord& page)>;

// An article's pages from `source.page` on, as the next-page button goes through them (the
// last page, or page kLastPage, ends it), each laid out by `lay_out_page`, recorded and
// handed to `each_page`. `source` gives the text, its size, the column width and the page
// table, which the loop fills forward; none: a table of the loop's own, from the first page.
// Returns the number of pages recorded.
size_t record_pages(const article::PageSource& source, const PageLayoutStep& lay_out_page,
                    const PageSink& each_page);

}  // namespace shell
