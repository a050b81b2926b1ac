#include "shell/reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "codepage/codepage.h"
#include "shell/messages.h"

namespace shell {

Reader::Reader(platform::Machine& machine, article::LayoutObserver* layout_observer,
               PictureWatch* picture_watch, PlaceKeeper* places)
    : machine_(machine),
      parts_(machine, *this,
             {.transitions = {[this] { return parts_.music.playing(); },
                              [this] { return speed_value_; }},
              .viewer = {[this] { parts_.music.start_music(); }, [this] { show_article(); }}}),
      layout_observer_(layout_observer),
      picture_watch_(picture_watch),
      places_(places) {
  std::memcpy(current_.name, kContentsName, sizeof(kContentsName));
  std::memcpy(current_.title, kInitialTitle, sizeof(kInitialTitle));
  current_.column_width = 38;
  current_.page = 0;
}

void Reader::run() {
  start_up();
  main_loop();
}

void Reader::start_up() {
  // Keep 64 KB from the program segment prefix; the result is not examined.
  machine_.dos().memory().resize(machine_.dos().get_psp(), kProgramParagraphs);
  // The first-run dialog when there is no configuration file.
  parts_.config.first_run_setup();
  // The pointer (kMsgNoMouse without a mouse driver).
  parts_.input.set_up_pointer();
  // The three screen resources, whole, for the whole run.
  parts_.load_screen_resources();
  // The configuration, kept open to the end for the scheme's write-back.
  const config::Settings settings = parts_.config.open_settings();
  config_handle_ = settings.handle;
  parts_.palette.set_scheme_index(settings.scheme_index);
  music_device_ = settings.music_device;
  speed_value_ = settings.speed_value;
  if (music_device_ == 0) {
    parts_.screen.button_states()[screen::kZoneMusic - 0x80] = screen::kButtonDisabled;
  }
  // The music driver and module, silent, when a device is configured.
  parts_.music.init_music(music_device_, speed_value_);
  // The contents article.
  load_article();
  // A place named before the intro takes the contents' place on the screen that closes it,
  // with the contents behind the back button.
  if (places_ != nullptr) {
    if (const std::optional<Place> place = places_->place_to_open_at()) {
      if (take_place(*place)) {
        parts_.screen.button_states()[screen::kZoneBack - 0x80] = screen::kButtonEnabled;
      }
    }
  }
  // The intro picture; its close builds the reader screen with the current article.
  if (picture_watch_ != nullptr) {
    picture_watch_->picture_shown(picture::kIntroPicture, 0);
  }
  parts_.pictures.show_intro_picture();
  // Back to where the user was, when the host keeps that and the user wants it.
  if (places_ != nullptr) {
    if (const std::optional<Place> place = places_->place_to_return_to()) {
      go_to(*place);
    }
  }
}

void Reader::go_to(const Place& place) {
  const uint16_t shown = current_.page;
  if (take_place(place)) {
    show_article();
    enable_back();
  } else if (current_.page != shown) {
    show_current_page();
  }
}

bool Reader::take_place(const Place& place) {
  // The article in the record already (the contents, after the intro) is not opened again,
  // so that it does not come back behind the back button.
  if (place.name ==
          std::string_view(current_.name, strnlen(current_.name, sizeof(current_.name))) &&
      place.column_width == current_.column_width) {
    lay_out_unseen_to(place.page);
    return false;
  }
  name_article(place.name, place.title, place.column_width);
  load_article();
  lay_out_unseen_to(place.page);
  has_previous_ = 0xFF;
  return true;
}

void Reader::lay_out_unseen_to(uint16_t page) {
  // The pages before it are laid out as paging would lay them out, filling the page table
  // forward and stopping where the next-page button would, but none of them is drawn: the
  // reader arrives at the page at once.
  uint16_t at = static_cast<uint16_t>(current_.page / 2);
  if (at < page && article_text_ != 0) {
    record_pages(
        {article_text_, current_.column_width, current_.page, &current_.page_table, article_size_},
        [&](const article::PageSource& source, article::LayoutObserver& recorder) {
          parts_.layout.trace_page(source, recorder);
        },
        [&](const PageRecord& laid_out) {
          const bool next = laid_out.next_page_entry != article::kNoNextPage;
          at = static_cast<uint16_t>(laid_out.page + (next ? 1 : 0));
          return next && at < page;
        });
  }
  current_.page = static_cast<uint16_t>(2 * at);
}

void Reader::main_loop() {
  for (;;) {
    const uint8_t event = parts_.input.poll_input();
    if (event != 0) {
      handle_event(event);
    }
  }
}

article::ArticlePage Reader::current_page() {
  return article::ArticlePage(
      parts_.layout,
      {article_text_, current_.column_width, current_.page, &current_.page_table, article_size_,
       std::string_view(current_.name, strnlen(current_.name, sizeof(current_.name))),
       std::string_view(current_.title, strnlen(current_.title, sizeof(current_.title)))},
      layout_observer_);
}

void Reader::record_article(const PageSink& each_page) {
  if (article_text_ == 0) {
    return;
  }
  record_pages(
      {article_text_, current_.column_width, 0, nullptr, article_size_},
      [&](const article::PageSource& page, article::LayoutObserver& recorder) {
        parts_.layout.trace_page(page, recorder);
      },
      each_page);
}

std::string Reader::whole_article() {
  std::string title(current_.title, strnlen(current_.title, sizeof(current_.title)));
  title.erase(title.find_last_not_of(' ') + 1);
  ArticleText text(codepage::field_to_utf8(title));
  record_article([&](const PageRecord& page) {
    text.add(page.page, page.text());
    return true;
  });
  return text.text();
}

void Reader::show_current_page() {
  article::ArticlePage page = current_page();
  parts_.screen.show_page(page);
  if (places_ != nullptr) {
    places_->shown({std::string(current_.name, strnlen(current_.name, sizeof(current_.name))),
                    std::string(current_.title, strnlen(current_.title, sizeof(current_.title))),
                    current_.column_width, static_cast<uint16_t>(current_.page / 2)});
  }
}

void Reader::handle_event(uint8_t event) {
  if (event >= 1 && event <= 44) {
    follow_line(event);
    return;
  }
  switch (event) {
    case screen::kZonePreviousPage:
      if (current_.page > 0) {
        current_.page = static_cast<uint16_t>(current_.page - 2);
        show_current_page();
      }
      break;
    case screen::kZoneNextPage:
      if (current_page().has_next_page()) {
        current_.page = static_cast<uint16_t>(current_.page + 2);
        show_current_page();
      }
      break;
    case screen::kZoneBack:
      if (has_previous_ != 0) {
        swap_articles();
      }
      break;
    case screen::kZoneScheme: {
      // Any damaged value of 3 or more comes back to 0 at the first press.
      uint8_t next = static_cast<uint8_t>(parts_.palette.scheme_index() + 1);
      if (next >= 3) {
        next = 0;
      }
      parts_.palette.set_scheme_index(next);
      parts_.palette.fade_to_scheme();
      break;
    }
    case screen::kZoneMusic:
      if (parts_.music.playing()) {
        parts_.music.stop_music();
      } else {
        parts_.music.start_music();
      }
      break;
    case screen::kZoneQuit:
      parts_.palette.fade_to_black();
      exit_with_message(container::kMsgGoodbye);
    default:
      break;  // 85h and anything else: nothing
  }
}

void Reader::follow_line(uint8_t zone) {
  const uint16_t offset = parts_.layout.links()[static_cast<size_t>(zone - 1)];
  if (offset == 0) {
    return;
  }
  switch (link_kind(machine_.memory(), article_text_, offset)) {
    case LinkKind::kProgram:
      run_program(offset);
      break;
    case LinkKind::kPicture:
      follow_picture_link(offset, zone);
      break;
    case LinkKind::kArticle:
      follow_article_link(offset);
      break;
  }
}

void Reader::follow_article_link(uint16_t line_start) {
  previous_ = current_;
  const ArticleLink link = read_article_link(machine_.memory(), article_text_, line_start);
  std::memcpy(current_.title, link.title, sizeof(current_.title));
  std::memcpy(current_.name, link.name, sizeof(current_.name));
  current_.column_width = link.column_width;
  current_.page = 0;  // entry 0 of the page table is 0 already
  enter_current_article();
}

void Reader::open_article(std::string_view name, std::string_view title, uint16_t column_width) {
  name_article(name, title, column_width);
  enter_current_article();
}

void Reader::name_article(std::string_view name, std::string_view title, uint16_t column_width) {
  previous_ = current_;
  // All 13 bytes, as a link's name is taken: a 13-character name fills the field.
  std::memset(current_.name, 0, sizeof(current_.name));
  name.copy(current_.name, std::min(name.size(), sizeof(current_.name)));
  std::memset(current_.title, 0, sizeof(current_.title));
  title.copy(current_.title, std::min(title.size(), sizeof(current_.title) - 1));
  current_.column_width = column_width == 80 ? 80 : 38;
  current_.page = 0;
  current_.page_table = {};
}

void Reader::enter_current_article() {
  load_article();
  show_article();
  enable_back();
}

void Reader::enable_back() {
  has_previous_ = 0xFF;
  parts_.screen.enable_button(screen::kZoneBack);
}

void Reader::follow_picture_link(uint16_t code_offset, uint8_t zone) {
  read_picture_name(machine_.memory(), article_text_, code_offset, picture_name_);
  if (picture_watch_ != nullptr) {
    picture_watch_->picture_shown(
        std::string_view(picture_name_, strnlen(picture_name_, sizeof(picture_name_))), zone);
  }
  parts_.pictures.show_picture(std::string_view(picture_name_, sizeof(picture_name_)));
}

void Reader::swap_articles() {
  std::swap(current_, previous_);
  load_article();
  show_article();
}

void Reader::show_article() {
  parts_.input.clear_highlight();
  parts_.fonts.show_title(current_.title);
  show_current_page();
}

void Reader::run_program(uint16_t code_offset) {
  const std::string path =
      read_program_path(machine_.memory(), article_text_, code_offset, platform::Dos::kMaxPath);
  // The host asks whether the program may run while the page is still shown; a "no" is a
  // program that cannot be loaded, which changes nothing below.
  machine_.dos().ask_before_exec(path);
  parts_.palette.fade_to_black();
  const platform::MouseDriver::Status pointer = machine_.mouse_status();
  // The loader's result is not examined: whatever happened, the screen is rebuilt.
  machine_.dos().exec(path);
  parts_.screen.build_reader_screen();
  show_article();
  parts_.input.set_up_pointer();
  machine_.set_mouse_position(pointer.x, pointer.y);
  machine_.show_pointer();
  parts_.palette.fade_to_scheme();
}

void Reader::load_article() {
  if (article_text_ != 0) {
    parts_.container.free_block(article_text_);
  }
  article_text_ = parts_.container.load_member(
      std::string_view(current_.name, sizeof(current_.name)), &article_size_);
}

void Reader::set_text_mode() {
  machine_.set_video_mode(0x03);
}

void Reader::exit_with_message(uint8_t message) {
  // Music shutdown: playback stops before any block is released.
  parts_.music.shut_down_music();
  // The screen resources, in this order.
  for (uint16_t* block :
       {&parts_.blocks.inline_pictures, &parts_.blocks.font, &parts_.blocks.panel}) {
    if (*block != 0) {
      parts_.container.free_block(*block);
    }
  }
  // The article text.
  if (article_text_ != 0) {
    parts_.container.free_block(article_text_);
  }
  // The scheme back into byte 0 of the configuration file.
  if (config_handle_ != 0) {
    parts_.container.file_seek(config_handle_, 0);
    parts_.container.file_write_byte(config_handle_, parts_.palette.scheme_index());
    parts_.container.file_close(config_handle_);
  }
  // Text mode: an empty screen, the cursor top left.
  set_text_mode();
  // The message, then the end, with the one status of every ending. The host learns how it
  // ended from `ending`.
  const uint8_t shown = message < kMessageTable.size() ? message : 0;
  machine_.dos().print_string(kMessageTable[shown]);
  ending_ = Ending{shown, shown == container::kMsgGoodbye ? std::string() : cause_};
  machine_.dos().terminate(0);
}

}  // namespace shell
