#include "shell/shown_pages.h"

#include <cstring>

#include "codepage/codepage.h"

namespace shell {
namespace {

std::string field(const char* bytes, size_t size) {
  return std::string(bytes, strnlen(bytes, size));
}

}  // namespace

void ShownPages::page_started() {
  if (reader_ != nullptr) {
    const ArticleState& article = reader_->current_article();
    recorder_.begin(static_cast<uint16_t>(article.page / 2), article.column_width);
  }
  recorder_.page_started();
}

void ShownPages::page_done() {
  platform::ShownView view;
  view.serial = view_.serial + 1;
  if (reader_ != nullptr) {
    const ArticleState& article = reader_->current_article();
    view.place = field(article.name, sizeof(article.name)) + "#" + std::to_string(article.page / 2);
    const size_t next = article.page / 2 + 1u;
    recorder_.finish(
        reader_->memory(), reader_->article_text(),
        next < article.page_table.size() ? article.page_table[next] : article::kNoNextPage);
  }
  const PageRecord& page = recorder_.page();
  view.text = page.text();
  for (size_t line = 0; line < page.lines.size(); ++line) {
    if (page.lines[line].link) {
      view.links.push_back({static_cast<uint8_t>(line + 1), page.lines[line].words()});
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
  const PageRecord& page = recorder_.page();
  if (zone >= 1 && zone <= page.lines.size()) {
    const std::string caption = page.lines[zone - 1u].words();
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
  const ArticleState& article = reader_->current_article();
  std::string title = field(article.title, sizeof(article.title));
  title.erase(title.find_last_not_of(' ') + 1);
  ArticleText text(codepage::field_to_utf8(title));
  reader_->record_article([&](const PageRecord& page) {
    text.add(page.page, page.text());
    return true;
  });
  return text.text();
}

}  // namespace shell
