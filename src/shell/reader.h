#pragma once
// The reader: the program's entry, its one exit, the current article and the main loop.
// One object owns every subsystem; `run` performs the start-up in its fixed order and then
// the main loop, and every ending (the quit button and every fatal condition) goes through
// `exit_with_message`, which ends by the DOS terminate service (platform::ProcessExit).

#include <cstdint>

#include "config/config.h"
#include "container/container.h"
#include "container/fatal.h"
#include "platform/machine.h"
#include "shell/article_state.h"

namespace shell {

// The contents article and the title the reader starts with.
inline constexpr char kContentsName[] = "TARTALOM.TXT";
// "Vellaxo #4 - " and the issue's own name, 24 characters (code page bytes: é 82h, í A1h).
inline constexpr char kInitialTitle[] = "Vellaxo #4 - Tartalomjegyz\x82k \x82s h\xA1rek";
static_assert(sizeof(kInitialTitle) - 1 == 37, "the initial title is 37 characters");

// The program keeps this many paragraphs from its segment prefix on (64 KB).
inline constexpr uint16_t kProgramParagraphs = 4096;

class Reader : public container::Fatal {
 public:
  explicit Reader(platform::Machine& machine);

  // Start-up, then the main loop. Never returns: the program ends by throwing
  // platform::ProcessExit.
  [[noreturn]] void run();

  // The one exit: releases what is held, writes the scheme back, sets text mode, prints
  // message `message` and terminates.
  [[noreturn]] void exit_with_message(uint8_t message) override;

  // 1.3: frees the current text and loads the member the current record names.
  void load_article();

  // Observations for tests.
  const ArticleState& current_article() const { return current_; }
  uint16_t article_text() const { return article_text_; }
  uint16_t font_block() const { return font_block_; }
  uint16_t inline_picture_block() const { return inline_picture_block_; }
  uint16_t panel_block() const { return panel_block_; }

 private:
  void set_text_mode();

  platform::Machine& machine_;
  container::Container container_;
  config::Config config_;

  // Held resources; each 0 until loaded and released only when not 0.
  uint16_t inline_picture_block_ = 0;  // "VX.PIC"
  uint16_t font_block_ = 0;            // "VX.CHR"
  uint16_t panel_block_ = 0;           // "MENU.PIC"
  uint16_t config_handle_ = 0;         // "Vx.Cfg", open from start-up step 5 on
  uint8_t scheme_index_ = 0;
  uint8_t music_device_ = 0;
  uint8_t speed_value_ = 0;

  ArticleState current_{};
  ArticleState previous_{};
  uint16_t article_text_ = 0;
};

}  // namespace shell
