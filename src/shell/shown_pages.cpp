#include "shell/shown_pages.h"

#include "codepage/codepage.h"

namespace shell {

void ShownPages::page_done(const article::PageSource& source, const platform::RealMemory& memory) {
  PageRecorder::page_done(source, memory);
  const PageRecord& page = this->page();
  platform::ShownView view;
  view.serial = view_.serial + 1;
  view.place = page.article + "#" + std::to_string(page.page);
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
  const PageRecord& page = this->page();
  if (zone >= 1 && zone <= page.lines.size()) {
    const std::string caption = page.lines[zone - 1u].words();
    if (!caption.empty()) {
      view.text += "\n" + caption;
    }
  }
  view_ = std::move(view);
}

}  // namespace shell
