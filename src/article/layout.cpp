// PageLayout::lay_out_page interprets the article text from the page's start, drawing glyphs and
// inline pictures into the TextLayer, recording each line's link and where the next page begins.
// All positions are 16-bit offsets into the text block, read through the real-mode image.

#include "article/layout.h"

#include "article/fonts.h"
#include "platform/machine.h"

namespace article {
namespace {

// A line is 16 pixel rows of 80 bytes; the column's last line is its 22nd.
constexpr uint16_t kLineBytes = kTextGlyphBytes * screen::TextLayer::kRowBytes;
constexpr uint16_t kLastRowOffset = (kLinesPerColumn - 1) * kLineBytes;

}  // namespace

PageLayout::PageLayout(platform::Machine& machine, Fonts& fonts, screen::Screen& screen)
    : machine_(machine), fonts_(fonts), screen_(screen) {}

uint16_t ArticlePage::next_page_entry() const {
  const uint16_t next = static_cast<uint16_t>(page_index() + 1);
  if (source_.page_table == nullptr || next >= source_.page_table->size()) {
    return kNoNextPage;
  }
  return (*source_.page_table)[next];
}

void PageLayout::lay_out_page(const PageSource& source, LayoutObserver* observer) {
  if (observer != nullptr) {
    observer->page_started(source);
  }
  lay_out(source, observer, true, links_);
  if (observer != nullptr) {
    observer->page_done(source, machine_.memory());
  }
}

void PageLayout::trace_page(const PageSource& source, LayoutObserver& observer) {
  LinkTable links{};
  observer.page_started(source);
  lay_out(source, &observer, false, links);
  observer.page_done(source, machine_.memory());
}

void PageLayout::lay_out(const PageSource& source, LayoutObserver* observer, bool draw,
                         LinkTable& links) {
  links.fill(0);
  const uint16_t p = static_cast<uint16_t>(source.page / 2);
  if (source.page_table == nullptr || p > kLastPage) {
    return;  // no such page: the table has no entry for its successor
  }
  PageTable& table = *source.page_table;
  const platform::RealMemory& memory = machine_.memory();
  const uint16_t segment = source.text_segment;
  const uint16_t width = source.column_width;
  const uint16_t end = source.text_size;
  auto byte_at = [&](uint16_t at) { return memory.read8(segment, at); };
  auto record_link = [&](uint16_t line, uint16_t value) {
    if (line < links.size()) {
      links[line] = value;
    }
  };
  // Passes over a name up to and including its 00h. Returns false when the name runs into the
  // end of the text (the loader's 00h), which ends the page.
  auto pass_name = [&](uint16_t& position) {
    for (;;) {
      if (position == end) {
        return false;
      }
      const uint8_t c = byte_at(position);
      position = static_cast<uint16_t>(position + 1);
      if (c == 0) {
        return true;
      }
    }
  };

  // The page starts where the page table says.
  uint16_t position = table[p];
  uint16_t line = 0;
  uint16_t line_start = position;
  uint16_t column_base = width == 80 ? 0 : 1;
  for (;;) {
    // A column starts.
    uint16_t row_offset = 0;
    for (;;) {
      // A line starts.
      uint16_t x = 0;
      uint8_t italic = 0;
      bool line_done = false;
      while (!line_done) {
        // The end of the text ends the page.
        if (position == end) {
          table[p + 1] = kNoNextPage;
          return;
        }
        const uint8_t b = byte_at(position);
        position = static_cast<uint16_t>(position + 1);
        if (b == kEndOfText) {
          table[p + 1] = kNoNextPage;
          return;
        }
        // Spaces right before a line break are dropped with the whole run.
        if (b == 0x20) {
          uint16_t q = position;
          while (q != end && byte_at(q) == 0x20) {
            q = static_cast<uint16_t>(q + 1);
          }
          const uint8_t after = byte_at(q);
          if (q != end && (after == kLineFeed || after == kCarriageReturn)) {
            position = q;
            continue;
          }
        }
        // A glyph past the column starts the next line and is read again there; control
        // codes are obeyed at any x.
        if (x >= width && b >= 0x20) {
          position = static_cast<uint16_t>(position - 1);
          if (observer != nullptr) {
            observer->line_wrapped(line, position);
          }
          break;
        }
        // A glyph in the next cell.
        if (b >= 0x20) {
          if (draw) {
            fonts_.draw_glyph(b, static_cast<uint16_t>(row_offset + column_base + x), italic);
          }
          if (observer != nullptr) {
            observer->glyph(line, x, b, italic);
          }
          x = static_cast<uint16_t>(x + 1);
          continue;
        }
        // Control codes.
        switch (b) {
          case kLineFeed:
            line_done = true;
            break;
          case kCarriageReturn:
            x = 0;
            break;
          case kTab:
            if (x <= static_cast<uint16_t>(width - kTabCells)) {
              x = static_cast<uint16_t>(x + kTabCells);
            }
            break;
          case kInlinePicture: {
            // The piece number follows; for a code that is the text's last byte it is the
            // 00h the loader appends: piece 0 is drawn, and the text has ended there.
            const uint8_t piece = byte_at(position);
            if (draw) {
              screen_.draw_inline_picture(piece,
                                          static_cast<uint16_t>(row_offset + column_base + x));
            }
            if (observer != nullptr) {
              observer->inline_picture(line, x, piece, static_cast<uint16_t>(position - 1));
            }
            if (position == end) {
              table[p + 1] = kNoNextPage;
              return;
            }
            position = static_cast<uint16_t>(position + 1);
            break;
          }
          case kItalic:
            italic = static_cast<uint8_t>(1 - italic);
            break;
          case kTwoColumnLink:
          case kOneColumnLink:
            record_link(line, line_start);
            if (observer != nullptr) {
              observer->link(line, x, static_cast<uint16_t>(position - 1), line_start);
            }
            if (!pass_name(position)) {
              table[p + 1] = kNoNextPage;
              return;
            }
            break;
          case kProgramLink:
          case kPictureLink:
            record_link(line, static_cast<uint16_t>(position - 1));
            if (observer != nullptr) {
              const auto code_offset = static_cast<uint16_t>(position - 1);
              observer->link(line, x, code_offset, code_offset);
            }
            // meant: the byte right after the code is passed over whatever it is, a 00h too.
            if (position == end) {
              table[p + 1] = kNoNextPage;
              return;
            }
            position = static_cast<uint16_t>(position + 1);
            if (!pass_name(position)) {
              table[p + 1] = kNoNextPage;
              return;
            }
            break;
          default:
            break;
        }
      }
      // The next line.
      line = static_cast<uint16_t>(line + 1);
      line_start = position;
      row_offset = static_cast<uint16_t>(row_offset + kLineBytes);
      if (row_offset > kLastRowOffset) {
        break;
      }
    }
    // The column is full: on to the next one, if the page has it.
    column_base = static_cast<uint16_t>(column_base + width + 2);
    if (column_base >= 80) {
      break;
    }
  }
  // The page is full. The table ends with the last allowed page.
  if (observer != nullptr) {
    observer->page_full(position);
  }
  table[p + 1] = p == kLastPage ? kNoNextPage : position;
}

}  // namespace article
