#pragma once
// The reader: the program's entry, its one exit, the current article and the main loop.
// One object owns every subsystem; `run` performs the start-up in its fixed order and then
// the main loop, and every ending (the quit button and every fatal condition) goes through
// `exit_with_message`, which ends by the DOS terminate service (platform::ProcessExit).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "container/fatal.h"
#include "platform/machine.h"
#include "shell/article_state.h"
#include "shell/engine_parts.h"
#include "shell/links.h"
#include "shell/page_record.h"
#include "shell/places.h"

namespace shell {

// The contents article and the title the reader starts with.
inline constexpr char kContentsName[] = "TARTALOM.TXT";
// "Vellaxo #4 - " and the issue's own name, 24 characters (code page bytes: é 82h, í A1h).
inline constexpr char kInitialTitle[] = "Vellaxo #4 - Tartalomjegyz\x82k \x82s h\xA1rek";
static_assert(sizeof(kInitialTitle) - 1 == 37, "the initial title is 37 characters");

// The language the issue's texts are written in (a BCP 47 tag): what a host tells a speech
// service the text it speaks is in.
inline constexpr char kIssueLanguage[] = "hu";

// Told when the reader is about to show a full-screen picture: its member name (code page
// bytes, up to its NUL) and the line zone of the link that leads to it, 0 for the intro.
class PictureWatch {
 public:
  virtual ~PictureWatch() = default;
  virtual void picture_shown(std::string_view name, uint8_t zone) = 0;
};

// The program keeps this many paragraphs from its segment prefix on (64 KB).
inline constexpr uint16_t kProgramParagraphs = 4096;

class Reader : public container::Fatal {
 public:
  // `layout_observer`, when given, is told every page the reader lays out, and
  // `picture_watch` every full-screen picture it shows (a host that tells assistive
  // technology what the screen shows). `places`, when given, is told every page shown and
  // may, after the intro, name a place to go back to (places.h).
  explicit Reader(platform::Machine& machine, article::LayoutObserver* layout_observer = nullptr,
                  PictureWatch* picture_watch = nullptr, PlaceKeeper* places = nullptr);

  // Start-up, then the main loop. Never returns: the program ends by throwing
  // platform::ProcessExit.
  [[noreturn]] void run();
  // The start-up alone, up to the main loop; `run` is start_up, then the main loop.
  void start_up();

  // The one exit: releases what is held, writes the scheme back, sets text mode, prints
  // message `message` and terminates.
  [[noreturn]] void exit_with_message(uint8_t message) override;

  // How the run ended, once `exit_with_message` has ended it: the message's number and,
  // for a fatal condition, its cause in a few words (empty for the goodbye). Nothing while
  // the reader runs and after the first-run setup's own endings.
  struct Ending {
    uint8_t message = 0;
    std::string cause;
  };
  const std::optional<Ending>& ending() const { return ending_; }

  // The main loop alone: what `run` does after `start_up`.
  [[noreturn]] void main_loop();
  // Opens article `name` as a link to it would: `title` (code page bytes, cut to 38) and
  // `column_width` (38 or 80) are what the link's line and code would give. The article
  // shown so far becomes the one the back button returns to. For a host whose user asked
  // for one article (the web page's address); a missing member ends as a bad link does.
  void open_article(std::string_view name, std::string_view title, uint16_t column_width);
  // Goes to `place`: opens its article as a link to it would (unless it is the article on
  // screen) and shows its page, or the last page when the article is shorter.
  void go_to(const Place& place);

  // Loads the member the current record names, releasing the old text first.
  void load_article();
  // Title and page of the current article on screen; the highlight is gone.
  void show_article();
  // Carries out one event of the main loop (a zone from Input::poll_input).
  void handle_event(uint8_t event);

  // Every page of the current article, from the first, recorded as the layout sees it
  // (PageLayout::trace_page) and handed to `each_page`: nothing on screen or in the reader's
  // records changes.
  void record_article(const PageSink& each_page);
  // The current article as text, as the reader copies it and the exported site has it: its
  // title, then each page under its heading (ArticleText); nothing on screen changes.
  std::string whole_article();
  // What the reader's pages are read from: the machine's memory, the current article's text
  // block in it (0 while none is loaded).
  const platform::RealMemory& memory() const { return machine_.memory(); }

  // Observations for tests.
  const ArticleState& current_article() const { return current_; }
  const ArticleState& previous_article() const { return previous_; }
  bool has_previous() const { return has_previous_ != 0; }
  uint16_t article_text() const { return article_text_; }
  uint16_t font_block() const { return parts_.blocks.font; }
  uint16_t inline_picture_block() const { return parts_.blocks.inline_pictures; }
  uint16_t panel_block() const { return parts_.blocks.panel; }
  uint8_t scheme_index() const { return parts_.palette.scheme_index(); }
  // The byte an ending would write back into Vx.Cfg now: the scheme in use, or nothing
  // while the file is not open for the write-back (no file, or one too short).
  std::optional<uint8_t> scheme_written_back() const {
    return config_handle_ != 0 ? std::optional<uint8_t>(parts_.palette.scheme_index())
                               : std::nullopt;
  }
  const screen::Screen& screen() const { return parts_.screen; }
  const article::PageLayout& layout() const { return parts_.layout; }
  const music::Music& music() const { return parts_.music; }
  const input::Input& input() const { return parts_.input; }

 protected:
  void note_cause(std::string cause) override { cause_ = std::move(cause); }

 private:
  void follow_line(uint8_t zone);
  void follow_article_link(uint16_t line_start);
  void follow_picture_link(uint16_t code_offset, uint8_t zone);
  void run_program(uint16_t code_offset);
  void swap_articles();
  // The current record names `name` as a link to it would; the article shown so far becomes
  // the previous one. Nothing is loaded or shown yet.
  void name_article(std::string_view name, std::string_view title, uint16_t column_width);
  // The current record names a new article: load it, show it, enable the back button.
  void enter_current_article();
  void enable_back();
  // Puts `place` into the record: its article's text loaded (unless the record names it
  // already) and its pages up to the place's laid out unseen; nothing is shown. True when
  // it opened another article: the one before is then the previous, behind the back button.
  bool take_place(const Place& place);
  // Lays out the current article's pages from the one in the record up to page `page`
  // without showing them, and puts that page (or the last, when fewer) into the record.
  void lay_out_unseen_to(uint16_t page);
  // The current article's page, as the layout sees it.
  article::ArticlePage current_page();
  void show_current_page();
  void set_text_mode();

  platform::Machine& machine_;
  // The engine's parts, wired once (engine_parts.h); the screen resources' blocks in it are
  // held for the whole run, each 0 until loaded and released only when not 0.
  EngineParts parts_;
  article::LayoutObserver* layout_observer_;
  PictureWatch* picture_watch_;
  PlaceKeeper* places_;

  // Held resources; each 0 until loaded and released only when not 0.
  uint16_t config_handle_ = 0;  // "Vx.Cfg", open from the reading of the settings on
  uint8_t music_device_ = 0;
  uint8_t speed_value_ = 0;

  ArticleState current_{};
  ArticleState previous_{};  // undefined until the first article link
  uint8_t has_previous_ = 0;
  uint16_t article_text_ = 0;
  uint16_t article_size_ = 0;  // where the NUL behind the text stands
  char picture_name_[article::kNameField] = {};
  std::string cause_;  // of the fatal condition being ended
  std::optional<Ending> ending_;
};

}  // namespace shell
