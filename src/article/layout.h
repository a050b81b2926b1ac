#pragma once
// The article text format and LayOutPage: lays one page of the current article into the
// TextLayer, records each line's link (the LinkTable) and where the next page starts.

#include <array>
#include <cstdint>

namespace platform {
class Machine;
}
namespace screen {
class Screen;
}

namespace article {

class Fonts;

using LinkTable = std::array<uint16_t, 44>;
using PageTable = std::array<uint16_t, 64>;

// The parts of the current article record the layout reads and writes.
struct PageSource {
  uint16_t text_segment = 0;   // ArticleText: the member's bytes and a NUL behind them
  uint16_t column_width = 38;  // 38 or 80
  uint16_t page = 0;           // twice the 0-based page number
  PageTable* page_table = nullptr;
};

class PageLayout {
 public:
  PageLayout(platform::Machine& machine, Fonts& fonts, screen::Screen& screen);

  // Lays out page `source.page / 2` into the (already cleared) layer; fills all 44 link
  // entries and page table entry p + 1.
  void lay_out_page(const PageSource& source);

  const LinkTable& links() const { return links_; }
  LinkTable& links() { return links_; }

 private:
  platform::Machine& machine_;
  Fonts& fonts_;
  screen::Screen& screen_;
  LinkTable links_{};
};

}  // namespace article
