#pragma once
// The reader's side of platform::ShownText: told every page the reader lays out and every
// picture it shows, it keeps what the screen shows as text (the page's record, PageRecorder)
// with the page's link lines, for a host's copy, speech and keyboard focus. The whole article
// comes from the reader's layout as well (Reader::record_article), never from a second layout
// of its own.

#include <cstdint>
#include <string>
#include <string_view>

#include "article/layout.h"
#include "platform/shown_text.h"
#include "shell/page_record.h"
#include "shell/reader.h"

namespace shell {

class ShownPages : public article::LayoutObserver, public PictureWatch, public platform::ShownText {
 public:
  // The reader whose article the pages belong to; set once it is made (it is made after
  // this), cleared before it goes.
  void set_reader(Reader* reader) { reader_ = reader; }

  // article::LayoutObserver: the page being laid out for the screen.
  void page_started() override;
  void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t italic) override {
    recorder_.glyph(line, cell, glyph, italic);
  }
  void inline_picture(uint16_t line, uint16_t cell, uint8_t piece, uint16_t offset) override {
    recorder_.inline_picture(line, cell, piece, offset);
  }
  void link(uint16_t line, uint16_t cell, uint16_t code_offset, uint16_t recorded) override {
    recorder_.link(line, cell, code_offset, recorded);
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
  // The page on screen (or under the picture on screen).
  const PageRecord& page() const { return recorder_.page(); }

 private:
  Reader* reader_ = nullptr;
  PageRecorder recorder_;
  platform::ShownView view_;
};

}  // namespace shell
