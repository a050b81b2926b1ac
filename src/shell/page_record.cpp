#include "shell/page_record.h"

#include "codepage/codepage.h"

namespace shell {

std::string PageLine::text() const {
  std::string bytes;
  for (const PageCell& c : cells) {
    bytes += c.glyph == 0 ? ' ' : static_cast<char>(c.glyph);
  }
  bytes.erase(bytes.find_last_not_of(' ') + 1);  // npos + 1 is 0: an all-blank line empties
  return codepage::field_to_utf8(bytes);
}

std::string PageLine::words() const {
  std::string s = text();
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

std::string PageRecord::text() const {
  size_t end = lines.size();
  while (end > 0 && lines[end - 1].text().empty()) {
    --end;
  }
  std::string utf8;
  for (size_t i = 0; i < end; ++i) {
    if (i != 0) {
      utf8 += '\n';
    }
    utf8 += lines[i].text();
  }
  return utf8;
}

std::string page_heading(size_t page) {
  return std::to_string(page + 1) + kPageHeadingAfterNumber;
}

void ArticleText::add(size_t page, const std::string& page_text) {
  text_ += "\n\n";
  text_ += page_heading(page);
  text_ += '\n';
  text_ += page_text;
}

void PageRecorder::page_started(const article::PageSource& source) {
  page_.article = source.name;
  page_.title = source.title;
  page_.page = static_cast<uint16_t>(source.page / 2);
  page_.column_width = source.column_width;
  const size_t lines = page_.column_width == article::kOneColumnWidth
                           ? article::kLinesPerColumn
                           : 2u * article::kLinesPerColumn;
  // Each line emptied in place: its storage serves the next page, so that a long run of
  // pages (a tool's walk) allocates for the first few only.
  page_.lines.resize(lines);
  for (PageLine& line : page_.lines) {
    line.cells.clear();
    line.pictures.clear();
    line.link_codes.clear();
    line.link.reset();
    line.wrapped = false;
  }
  page_.next_page_entry = article::kNoNextPage;
  page_.full_at.reset();
}

void PageRecorder::glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) {
  if (line >= page_.lines.size()) {
    return;
  }
  std::vector<PageCell>& cells = page_.lines[line].cells;
  if (cells.size() <= cell) {
    cells.resize(cell + 1u);
  }
  cells[cell] = {glyph, italic != 0};
}

void PageRecorder::inline_picture(uint16_t line, uint16_t cell, uint8_t piece,
                                  uint16_t code_offset) {
  if (line < page_.lines.size()) {
    page_.lines[line].pictures.push_back({cell, piece, code_offset});
  }
}

void PageRecorder::link(uint16_t line, uint16_t cell, uint16_t code_offset, uint16_t recorded) {
  if (line < page_.lines.size()) {
    page_.lines[line].link_codes.push_back({cell, code_offset, recorded});
  }
}

void PageRecorder::line_wrapped(uint16_t line, uint16_t) {
  if (line < page_.lines.size()) {
    page_.lines[line].wrapped = true;
  }
}

void PageRecorder::page_full(uint16_t position) {
  page_.full_at = position;
}

void PageRecorder::page_done(const article::PageSource& source,
                             const platform::RealMemory& memory) {
  const size_t next = page_.page + 1u;
  page_.next_page_entry = source.page_table != nullptr && next < source.page_table->size()
                              ? (*source.page_table)[next]
                              : article::kNoNextPage;
  for (PageLine& line : page_.lines) {
    // The LinkTable keeps the entry of the line's last code, as the main loop finds it.
    line.link.reset();
    if (!line.link_codes.empty() && line.link_codes.back().recorded != 0) {
      line.link = read_line_link(memory, source.text_segment, line.link_codes.back().recorded);
      line.link->code_offset = line.link_codes.back().code_offset;
    }
  }
}

size_t record_pages(const article::PageSource& source, const PageLayoutStep& lay_out_page,
                    const PageSink& each_page) {
  article::PageTable own{};
  article::PageTable& table = source.page_table != nullptr ? *source.page_table : own;
  PageRecorder recorder;
  size_t pages = 0;
  for (uint16_t p = source.page_table != nullptr ? static_cast<uint16_t>(source.page / 2) : 0;
       p <= article::kLastPage; ++p) {
    article::PageSource page = source;
    page.page = static_cast<uint16_t>(2 * p);
    page.page_table = &table;
    lay_out_page(page, recorder);
    ++pages;
    if (!each_page(recorder.page()) || table[p + 1u] == article::kNoNextPage) {
      break;
    }
  }
  return pages;
}

}  // namespace shell
