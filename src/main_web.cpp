// vellaxo in the browser: the same reader over the web host. The page has put the issue
// into /issue before this runs; when the reader ends, the page keeps its text screen. An
// address that names an article opens it after the intro, as its link would. The page is
// told the text of every page the reader lays out, for screen readers, and the colour
// scheme an ending would write back, since a closed tab gives the reader no ending.

#include <array>
#include <cstring>
#include <string>

#include "article/layout.h"
#include "codepage/codepage.h"
#include "hosts/web/web_host.h"
#include "platform/machine.h"
#include "shell/reader.h"

namespace {

// The glyphs the layout places, as text: the title, the page's number, then its lines in
// reading order (the first column, then the second), trailing blanks and blank lines at the
// end dropped. Handed to the page when the page is laid out.
class PageText : public article::LayoutObserver {
 public:
  explicit PageText(hosts::WebHost& host) : host_(host) {}

  // The reader whose article's title and page number head the text; made after this.
  const shell::Reader* reader = nullptr;

  void page_started() override {
    for (auto& line : lines_) {
      line.clear();
    }
  }
  void glyph(uint16_t line, uint16_t cell, uint8_t glyph, uint8_t) override {
    if (line >= lines_.size()) {
      return;
    }
    std::string& text = lines_[line];
    if (text.size() <= cell) {
      text.resize(cell + 1u, ' ');
    }
    text[cell] = static_cast<char>(glyph);
  }
  void page_done() override {
    std::string utf8;
    if (reader != nullptr) {
      const shell::ArticleState& article = reader->current_article();
      append(utf8, std::string(article.title, strnlen(article.title, sizeof(article.title))));
      utf8 += " – " + std::to_string(article.page / 2 + 1) + ". oldal\n";
    }
    size_t last = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      if (lines_[i].find_first_not_of(' ') != std::string::npos) {
        last = i + 1;
      }
    }
    for (size_t i = 0; i < last; ++i) {
      std::string line = lines_[i];
      line.erase(line.find_last_not_of(' ') + 1);
      append(utf8, line);
      utf8 += '\n';
    }
    host_.show_page_text(utf8);
  }

 private:
  static void append(std::string& utf8, const std::string& bytes) {
    for (const char c : bytes) {
      codepage::append_utf8(utf8, codepage::kCodePage[static_cast<uint8_t>(c)]);
    }
  }

  hosts::WebHost& host_;
  std::array<std::string, 44> lines_;
};

}  // namespace

int main() {
  hosts::WebHost host;
  platform::MachineConfig config;
  config.current_directory = "/issue";
  int status = 0;
  {
    PageText page_text(host);
    platform::Machine machine(host, config);
    shell::Reader reader(machine, &page_text);
    // Whatever ends the block, the host and the page's text forget the reader before it goes.
    struct Forget {
      hosts::WebHost& host;
      PageText& page_text;
      ~Forget() {
        host.keep_scheme(nullptr);
        page_text.reader = nullptr;
      }
    } forget{host, page_text};
    page_text.reader = &reader;
    host.keep_scheme([&reader] { return reader.scheme_written_back(); });
    try {
      reader.start_up();
      if (const auto article = host.start_article()) {
        reader.open_article(article->name, article->title, article->column_width);
      }
      reader.main_loop();
    } catch (const platform::ProcessExit& exit) {
      status = exit.status;
    }
  }
  host.ended(status);
  return status;
}
