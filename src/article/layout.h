#pragma once
// PageLayout::lay_out_page lays one page of the current article into the
// TextLayer, records each line's link (the LinkTable) and where the next page starts.

#include <cstdint>
#include <string_view>

#include "article/text_format.h"
#include "screen/screen.h"

namespace platform {
class Machine;
class RealMemory;
}  // namespace platform
namespace screen {
class Screen;
}

namespace article {

class Fonts;

// The parts of the current article record the layout reads and writes.
struct PageSource {
  uint16_t text_segment = 0;   // the article text: the member's bytes and a NUL behind them
  uint16_t column_width = 38;  // 38 or 80
  uint16_t page = 0;           // twice the 0-based page number
  PageTable* page_table = nullptr;
  // The member's size: the offset of the 00h the loader put behind it. The layout never reads
  // past it; a link name or an inline-picture number that runs into it ends the page there.
  // The default, FFFFh, only keeps positions from wrapping round the segment.
  uint16_t text_size = 0xFFFF;
  // The article's member name and title as the record holds them, without their NULs (none
  // for a text laid out on its own): for an observer that tells one article's pages from
  // another's, or names the page.
  std::string_view name = {};
  std::string_view title = {};
};

// Told what the layout puts where, for tools that turn a page into text or check an article,
// and for a host that tells assistive technology the page's text. `line` is the LinkTable's line
// index (0-21 the first column, 22-43 the second); `cell` is the character cell within the column;
// offsets are the text's.
class LayoutObserver {
 public:
  virtual ~LayoutObserver() = default;
  virtual void glyph(uint16_t /*line*/, uint16_t /*cell*/, uint8_t /*glyph*/, uint8_t /*italic*/) {}
  // An inline-picture code at `code_offset`, drawn as piece `piece`.
  virtual void inline_picture(uint16_t /*line*/, uint16_t /*cell*/, uint8_t /*piece*/,
                              uint16_t /*code_offset*/) {}
  // A link code at `code_offset`; `recorded` is what the line's LinkTable entry receives.
  virtual void link(uint16_t /*line*/, uint16_t /*cell*/, uint16_t /*code_offset*/,
                    uint16_t /*recorded*/) {}
  // A glyph past the column's last cell: line `line` ends there and the glyph at
  // `position` starts the next line.
  virtual void line_wrapped(uint16_t /*line*/, uint16_t /*position*/) {}
  // The page is full; the next one would start at `position`.
  virtual void page_full(uint16_t /*position*/) {}
  // Before a page's first glyph, and after its last: everything told between the two is one
  // page, that of `source`. When it is done, `source.page_table` holds where the next page
  // starts, and `memory` is where its text can be read (the link names, for a record).
  virtual void page_started(const PageSource& /*source*/) {}
  virtual void page_done(const PageSource& /*source*/, const platform::RealMemory& /*memory*/) {}
};

class PageLayout {
 public:
  PageLayout(platform::Machine& machine, Fonts& fonts, screen::Screen& screen);

  // Lays out page `source.page / 2` into the (already cleared) layer; fills all 44 link
  // entries and page table entry p + 1. `observer`, when given, is told what goes where.
  void lay_out_page(const PageSource& source, LayoutObserver* observer = nullptr);

  // The same page as lay_out_page sees it, told to `observer` only: nothing is drawn, the
  // LinkTable is left as it is, and the page table written is `source.page_table` (a copy
  // of the reader's, for a tool or host that wants the text of pages not on screen).
  void trace_page(const PageSource& source, LayoutObserver& observer);

  const LinkTable& links() const { return links_; }
  LinkTable& links() { return links_; }

 private:
  // lay_out_page between the observer's page_started and page_done; with `draw` false
  // nothing reaches the layer. The line links go into `links`.
  void lay_out(const PageSource& source, LayoutObserver* observer, bool draw, LinkTable& links);

  platform::Machine& machine_;
  Fonts& fonts_;
  screen::Screen& screen_;
  LinkTable links_{};
};

// The page composer of the reader (and of the tools that lay pages out as it does): one page
// of an article, laid out with `layout`, with its index and its next PageTable entry.
class ArticlePage : public screen::PageComposer {
 public:
  ArticlePage(PageLayout& layout, const PageSource& source, LayoutObserver* observer = nullptr)
      : layout_(layout), source_(source), observer_(observer) {}
  void lay_out_page() override { layout_.lay_out_page(source_, observer_); }
  uint16_t page_index() const override { return static_cast<uint16_t>(source_.page / 2); }
  bool has_next_page() const override { return next_page_entry() != kNoNextPage; }
  // PageTable entry p + 1: where the next page starts, kNoNextPage after the last.
  uint16_t next_page_entry() const;

 private:
  PageLayout& layout_;
  PageSource source_;
  LayoutObserver* observer_;
};

}  // namespace article
