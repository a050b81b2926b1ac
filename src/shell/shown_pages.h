#pragma once
// The reader's side of platform::ShownText: told every page the reader lays out for the
// screen (it is the layout's recorder, PageRecorder) and every picture it shows, it keeps
// what the screen shows as text, with the page's link lines, for a host's copy, speech and
// keyboard focus. All it knows of a page comes through its record: it never asks the reader.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/shown_text.h"
#include "shell/page_record.h"
#include "shell/reader.h"

namespace shell {

class ShownPages : public PageRecorder, public PictureWatch, public platform::ShownText {
 public:
  // article::LayoutObserver: the page laid out for the screen is done.
  void page_done(const article::PageSource& source, const platform::RealMemory& memory) override;

  // PictureWatch.
  void picture_shown(std::string_view name, uint8_t zone) override;

  // platform::ShownText.
  const platform::ShownView& view() const override { return view_; }
  std::string language() const override { return kIssueLanguage; }

 private:
  platform::ShownView view_;
};

}  // namespace shell
