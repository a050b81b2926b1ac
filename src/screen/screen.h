#pragma once
// The reader screen in mode 12h: the title band (rows 0-31), the text area (rows 48-399,
// the TextLayer), the panel with the seven buttons (rows 416-479); the PieceFile members
// "MENU.PIC" (panel and button looks, four planes) and "VX.PIC" (inline pictures, one
// plane); and `show_page` with its plain copy and its two transitions.

#include <array>
#include <cstdint>
#include <functional>

#include "screen/text_layer.h"

namespace platform {
class Machine;
}

namespace screen {

class Palette;

// Button zones, left to right.
enum ButtonZone : uint8_t {
  kZonePreviousPage = 0x80,
  kZoneNextPage = 0x81,
  kZoneBack = 0x82,
  kZoneScheme = 0x83,
  kZoneMusic = 0x84,
  kZoneSpare = 0x85,
  kZoneQuit = 0x86,
};

// The piece file members the reader screen draws from.
inline constexpr char kInlinePicturesMember[] = "VX.PIC";
inline constexpr char kPanelMember[] = "MENU.PIC";

inline constexpr std::array<uint8_t, 7> kButtonColumns = {0, 7, 15, 22, 29, 37, 44};
inline constexpr uint16_t kPanelOffset = 0x8200;      // row 416: the panel (piece 0)
inline constexpr uint16_t kButtonRowOffset = 0x8840;  // row 436: the buttons' top row
inline constexpr uint8_t kButtonEnabled = 0;
inline constexpr uint8_t kButtonDisabled = 7;

// What `show_page` needs from the current article: lay the page out into the layer, and tell
// which page it is and where the next one starts.
class PageComposer {
 public:
  virtual ~PageComposer() = default;
  virtual void lay_out_page() = 0;
  virtual uint16_t page_index() const = 0;  // 0-based
  virtual bool has_next_page() const = 0;
};

// State of other subsystems that chooses and paces the transition; both are given.
struct TransitionInputs {
  std::function<bool()> music_playing;   // Music::playing()
  std::function<uint8_t()> speed_value;  // the speed value, configuration byte 2
};

// The three screen resources the reader loads at start-up and holds for the whole run (0
// until loaded). The screen and the fonts read the segments from here, so they need no
// setting once the blocks are loaded.
struct ResourceBlocks {
  uint16_t inline_pictures = 0;  // "VX.PIC"
  uint16_t font = 0;             // "VX.CHR"
  uint16_t panel = 0;            // "MENU.PIC"
};

class Screen {
 public:
  Screen(platform::Machine& machine, Palette& palette, const ResourceBlocks& blocks,
         TransitionInputs inputs);

  TextLayer& text_layer() { return layer_; }
  const TextLayer& text_layer() const { return layer_; }

  void clear_text_layer(uint16_t n);
  // Piece `piece` of "VX.PIC" into the layer at `offset`, clipped at the layer's edges.
  void draw_inline_picture(uint8_t piece, uint16_t offset);
  // The size piece `piece` of "VX.PIC" claims: rows, and bytes (8 pixels) a row.
  struct PieceSize {
    uint16_t rows = 0;
    uint16_t row_bytes = 0;
  };
  PieceSize inline_picture_size(uint8_t piece) const;
  // Piece `piece` of "MENU.PIC" on screen at video offset `offset`, plane by plane.
  void draw_panel_piece(uint8_t piece, uint16_t offset);
  void build_reader_screen();
  void draw_button_down(uint8_t zone);
  void draw_button_up(uint8_t zone);
  void enable_button(uint8_t zone);
  void disable_button(uint8_t zone);
  std::array<uint8_t, 7>& button_states() { return button_states_; }
  const std::array<uint8_t, 7>& button_states() const { return button_states_; }

  // Clears the layer, lays the page out, shows it (plain when dark, the column wipe while
  // music plays, the slide-in otherwise), then sets the two page buttons.
  void show_page(PageComposer& page);

  // The three ways a page reaches the screen (pointer already hidden by the caller).
  void copy_layer_plain();
  void column_wipe();
  void slide_in();

 private:
  platform::Machine& machine_;
  Palette& palette_;
  TextLayer layer_;
  std::array<uint8_t, 7> button_states_ = {0, 0, kButtonDisabled, 0, 0, 0, 0};
  const ResourceBlocks& blocks_;
  TransitionInputs inputs_;
};

}  // namespace screen
