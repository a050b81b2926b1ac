#include "shell/shown_pages.h"

#include <cstring>

#include "codepage/codepage.h"

namespace shell {
namespace {

std::string trimmed_end(std::string s) {
  const size_t last = s.find_last_not_of(' ');
  s.erase(last == std::string::npos ? 0 : last + 1);
  return s;
}

std::string field(const char* bytes, size_t size) {
  return std::string(bytes, strnlen(bytes, size));
}

std::string page_heading(size_t page_index) {
  return std::to_string(page_index + 1) + ". oldal";
}

}  // namespace

void PageLines::page_started() {
  for (std::string& line : lines_) {
    line.clear();
  }
  links_.fill(false);
}

void PageLines::glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t) {
  if (line >= kLines) {
    return;
  }
  std::string& text = lines_[line];
  if (text.size() <= cell) {
    text.resize(cell + 1u, ' ');
  }
  text[cell] = static_cast<char>(glyph);
}

void PageLines::link(uint16_t line, uint16_t, uint16_t, uint16_t recorded) {
  // A link recorded as 0 cannot be followed: the line carries none for the reader.
  if (line < kLines && recorded != 0) {
    links_[line] = true;
  }
}

std::string PageLines::text() const {
  size_t end = 0;
  for (size_t i = 0; i < kLines; ++i) {
    if (lines_[i].find_first_not_of(' ') != std::string::npos) {
      end = i + 1;
    }
  }
  std::string utf8;
  for (size_t i = 0; i < end; ++i) {
    if (i != 0) {
      utf8 += '\n';  // not `"\n" + std::string`: GCC 12 at -O3 warns falsely on that
    }
    utf8 += codepage::field_to_utf8(trimmed_end(lines_[i]));
  }
  return utf8;
}

std::string PageLines::line_text(size_t line) const {
  if (line >= kLines) {
    return {};
  }
  const std::string& s = lines_[line];
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string()
                                    : codepage::field_to_utf8(trimmed_end(s.substr(first)));
}

void ShownPages::page_done() {
  platform::ShownView view;
  view.serial = view_.serial + 1;
  if (reader_ != nullptr) {
    const ArticleState& article = reader_->current_article();
    view.place = field(article.name, sizeof(article.name)) + "#" + std::to_string(article.page / 2);
  }
  view.text = page_.text();
  for (size_t line = 0; line < PageLines::kLines; ++line) {
    if (page_.has_link(line)) {
      view.links.push_back({static_cast<uint8_t>(line + 1), page_.line_text(line)});
    }
  }
  view_ = std::move(view);
}

void ShownPages::picture_shown(std::string_view name, uint8_t zone) {
  platform::ShownView view;
  view.serial = view_.serial + 1;
  view.picture = true;
  view.place = "picture:" + std::string(name);
  view.text = codepage::field_to_utf8(name);
  if (zone >= 1 && zone <= PageLines::kLines) {
    const std::string caption = page_.line_text(zone - 1u);
    if (!caption.empty()) {
      view.text += "\n" + caption;
    }
  }
  view_ = std::move(view);
}

std::string ShownPages::whole_article() {
  if (reader_ == nullptr) {
    return view_.text;
  }
  // Pages at a time, each with its heading, as the exported site sets them out.
  class Pages : public article::LayoutObserver {
   public:
    void page_started() override { page.page_started(); }
    void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) override {
      page.glyph(line, cell, glyph, italic);
    }
    void page_done() override { text += "\n\n" + page_heading(count++) + "\n" + page.text(); }
    PageLines page;
    std::string text;
    size_t count = 0;
  } pages;
  const ArticleState& article = reader_->current_article();
  pages.text = codepage::field_to_utf8(trimmed_end(field(article.title, sizeof(article.title))));
  reader_->trace_article(pages);
  return pages.text + "\n";
}

}  // namespace shell
