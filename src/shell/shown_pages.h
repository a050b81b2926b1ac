#pragma once
// The reader's side of platform::ShownText: told every page the reader lays out and every
// picture it shows, it keeps what the screen shows as text (the lines as the layout placed
// them, the code page decoded) with the page's link lines, for a host's copy, speech and
// keyboard focus. The whole article comes from the reader's layout as well
// (Reader::trace_article), never from a second layout of its own.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "article/layout.h"
#include "platform/shown_text.h"
#include "shell/reader.h"

namespace shell {

// The glyphs of one page as the layout places them: 44 lines (22 per column) of code page
// bytes, and which lines carry a link.
class PageLines : public article::LayoutObserver {
 public:
  void page_started() override;
  void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) override;
  void link(uint16_t line, uint16_t cell, uint16_t code_offset, uint16_t recorded) override;

  // The page's lines in reading order, each without its trailing blanks, blank lines at the
  // end dropped, joined by newlines (UTF-8).
  std::string text() const;
  // Line `line` (0-43) without leading and trailing blanks (UTF-8); empty past the page.
  std::string line_text(size_t line) const;
  bool has_link(size_t line) const { return line < links_.size() && links_[line]; }
  static constexpr size_t kLines = 2 * article::kLinesPerColumn;

 private:
  std::array<std::string, kLines> lines_;
  std::array<bool, kLines> links_{};
};

class ShownPages : public article::LayoutObserver, public PictureWatch, public platform::ShownText {
 public:
  // The reader whose article the pages belong to; set once it is made (it is made after
  // this), cleared before it goes.
  void set_reader(Reader* reader) { reader_ = reader; }

  // article::LayoutObserver: the page being laid out for the screen.
  void page_started() override { page_.page_started(); }
  void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) override {
    page_.glyph(line, cell, glyph, italic);
  }
  void link(uint16_t line, uint16_t cell, uint16_t code_offset, uint16_t recorded) override {
    page_.link(line, cell, code_offset, recorded);
  }
  void page_done() override;

  // PictureWatch.
  void picture_shown(std::string_view name, uint8_t zone) override;

  // platform::ShownText.
  const platform::ShownView& view() const override { return view_; }
  std::string whole_article() override;
  std::string language() const override { return kIssueLanguage; }

 protected:
  const Reader* reader() const { return reader_; }

 private:
  Reader* reader_ = nullptr;
  PageLines page_;
  platform::ShownView view_;
};

}  // namespace shell
