#include "shell/reader.h"

#include <cstring>

#include "shell/messages.h"

namespace shell {

Reader::Reader(platform::Machine& machine)
    : machine_(machine), container_(machine, *this), config_(machine, container_) {
  std::memcpy(current_.name, kContentsName, sizeof(kContentsName));
  std::memcpy(current_.title, kInitialTitle, sizeof(kInitialTitle));
  current_.column_width = 38;
  current_.page = 0;
}

void Reader::run() {
  // 1. Keep 64 KB from the program segment prefix; the result is not examined.
  machine_.dos().memory().resize(machine_.dos().get_psp(), kProgramParagraphs);
  // 2. The first-run dialog when there is no configuration file yet.
  config_.first_run_setup();
  // 4. The three screen resources, whole, for the whole run.
  inline_picture_block_ = container_.load_member("VX.PIC");
  font_block_ = container_.load_member("VX.CHR");
  panel_block_ = container_.load_member("MENU.PIC");
  // 5. The configuration, kept open for the write-back at the end.
  const config::Settings settings = config_.open_settings();
  config_handle_ = settings.handle;
  scheme_index_ = settings.scheme_index;
  music_device_ = settings.music_device;
  speed_value_ = settings.speed_value;
  // 7. The contents article.
  load_article();
  Reader::exit_with_message(container::kMsgGoodbye);
}

void Reader::load_article() {
  if (article_text_ != 0) {
    container_.free_block(article_text_);
  }
  article_text_ = container_.load_member(std::string_view(current_.name, sizeof(current_.name)));
}

void Reader::set_text_mode() { machine_.set_video_mode(0x03); }

void Reader::exit_with_message(uint8_t message) {
  // 1. Music shutdown: playback stops before any block is released.
  // 2. The screen resources, in this order.
  for (uint16_t* block : {&inline_picture_block_, &font_block_, &panel_block_}) {
    if (*block != 0) {
      container_.free_block(*block);
    }
  }
  // 3. The article text.
  if (article_text_ != 0) {
    container_.free_block(article_text_);
  }
  // 4. The scheme back into byte 0 of the configuration file.
  if (config_handle_ != 0) {
    container_.file_seek(config_handle_, 0);
    container_.file_write_byte(config_handle_, scheme_index_);
    container_.file_close(config_handle_);
  }
  // 5. Text mode: an empty screen, the cursor top left.
  set_text_mode();
  // 6. The message; 7. the end, with the one status of every ending.
  machine_.dos().print_string(kMessageTable[message < kMessageTable.size() ? message : 0]);
  machine_.dos().terminate(0);
}

}  // namespace shell
