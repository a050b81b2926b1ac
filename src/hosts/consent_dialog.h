#pragma once
// The question asked before a program of a program link runs, as a host shows it in the
// reader's window: a box drawn over the reader's screen (the page with the link just
// pressed), naming the program and the folder, saying whether the program runs
// fenced, with a box to keep the answer for the issue and two buttons, Cancel and Run.
//
// Cancel has the focus at first, so that Enter or Esc, pressed without reading, runs
// nothing. Tab and Shift+Tab move the focus over Cancel, Run and the box; Left and Right
// between the buttons; Enter or Space acts on what has the focus (Space on the box ticks
// it). The mouse acts as buttons do: pressed and released over the same one. The host
// feeds keys and the pointer in, and draws the dialog over its last frame.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "hosts/program_consent.h"
#include "platform/text/text_renderer.h"

namespace hosts {

enum class DialogKey : uint8_t { kTab, kBackTab, kLeft, kRight, kEnter, kSpace, kEscape };

class ConsentDialog {
 public:
  enum class Part : uint8_t { kNone, kCancel, kRun, kRemember };

  // Drawn over frames of width x height pixels, in whose pixels the pointer is given.
  ConsentDialog(const ProgramQuestion& question, platform::TextFont font, int width, int height);

  void key(DialogKey key);
  // The pointer at (x, y) in the frame's pixels, with the button down or up.
  void pointer(int x, int y, bool button_down);
  // Set once the user has answered.
  const std::optional<ProgramAnswer>& answer() const { return answer_; }
  Part focus() const { return focus_; }
  bool remember() const { return remember_; }

  // Draws the dialog, centred, over a frame (0xRRGGBB, the size given at construction).
  void draw(std::vector<uint32_t>& pixels) const;
  // Where a part lies in the frame (empty for kNone).
  struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  };
  Rect rect_of(Part part) const;

  // The lines of text inside the box, in the font's bytes (for tests).
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  Rect box() const;
  Part part_at(int x, int y) const;
  void act(Part part);

  platform::TextFont font_;
  bool fenced_;
  std::vector<std::string> lines_;  // the text above the box and the buttons
  Part focus_ = Part::kCancel;
  bool remember_ = false;
  Part pressed_ = Part::kNone;  // the part the pointer's button went down on
  int width_;
  int height_;
  std::optional<ProgramAnswer> answer_;
};

}  // namespace hosts
