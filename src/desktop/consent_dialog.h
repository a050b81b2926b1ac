#pragma once
// The question asked before a program of a program link runs, as a host shows it in the
// reader's window: a box drawn over the reader's screen (the page with the link just
// pressed), naming the program and the folder, saying whether the program runs
// fenced and, when the folder is the home folder or holds files not the issue's, so, with a box to
// keep the answer for the issue and two buttons, Cancel and Run.
//
// It is answered only by a person who has seen it. Cancel has the focus at first (Run never
// has), so that Enter or Esc, pressed without reading, runs nothing. Tab and Shift+Tab move
// the focus over Cancel, Run and the box; Left and Right between the buttons; Enter acts on
// what has the focus; Space ticks the box wherever the focus is, and never presses a
// button. The mouse acts as buttons do: pressed and released over the same one. Input that
// came before the dialog was shown, or within kSettleMs after, is dropped: the second click
// of a double-click on the link, queued already, answers nothing. The box stands where Run
// is away from the pointer as it was when the question came, and a press on Run counts
// only after the pointer was seen moving outside Run, and then onto it, while the window had
// the focus: Run is never pressed by a mouse resting where Run came to be. A change of the
// focus or of the window (moved, resized, left) starts that wait again, since the pointer's
// place in the frame then says nothing of a move. The host feeds keys, the pointer and those
// changes in, with the time each came (in milliseconds, on the clock `shown` was given), and
// draws the dialog over its last frame.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/program_consent.h"
#include "hosts/text/text_renderer.h"

namespace desktop {

enum class DialogKey : uint8_t { kTab, kBackTab, kLeft, kRight, kEnter, kSpace, kEscape };

class ConsentDialog {
 public:
  enum class Part : uint8_t { kNone, kCancel, kRun, kRemember };

  // Input within this long after the dialog was shown is dropped.
  static constexpr uint64_t kSettleMs = 500;

  // Drawn over frames of width x height pixels, in whose pixels the pointer is given; the
  // pointer stands at (pointer_x, pointer_y) when the question comes.
  ConsentDialog(const hosts::ProgramQuestion& question, hosts::TextFont font, int width, int height,
                int pointer_x, int pointer_y);

  // The dialog was first shown to the user at `at_ms`; until then all input is dropped.
  void shown(uint64_t at_ms);
  bool shown_yet() const { return shown_ms_.has_value(); }
  void key(DialogKey key, uint64_t at_ms);
  // The real pointer moved to (x, y), in the frame's pixels.
  void moved(int x, int y, uint64_t at_ms);
  // The pointer's button went down or up at (x, y).
  void button(int x, int y, bool down, uint64_t at_ms);
  // The window gained or lost the keyboard's focus (it has it when the question comes).
  void focus_changed(bool focused);
  // The window moved, changed its size or display, or the pointer left or entered it.
  void window_changed();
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
  Rect centred_box() const;
  Rect box() const;
  Part part_at(int x, int y) const;
  void act(Part part);
  bool settled(uint64_t at_ms) const { return shown_ms_ && at_ms >= *shown_ms_ + kSettleMs; }
  // The pointer's place is known no more: Run waits for a move outside it again.
  void wait_for_a_move();

  hosts::TextFont font_;
  bool fenced_;
  bool warn_ = false;               // the lines on the fence in the warning's colour
  std::vector<std::string> lines_;  // the text above the box and the buttons
  Part focus_ = Part::kCancel;
  bool remember_ = false;
  Part pressed_ = Part::kNone;  // the part the pointer's button went down on
  int width_;
  int height_;
  int box_y_ = 0;                     // the box's top, away from the pointer
  std::optional<uint64_t> shown_ms_;  // when the user first saw the dialog
  bool focused_ = true;
  std::optional<std::pair<int, int>> last_move_;  // where the pointer last moved to
  bool moved_outside_run_ = false;                // since the wait began
  std::optional<ProgramAnswer> answer_;
};

// A short notice over a frame (0xRRGGBB, width x height), in the dialog's style: lines of
// the font's bytes in a box near the bottom, cut to fit.
void draw_notice(std::vector<uint32_t>& pixels, int width, int height, hosts::TextFont font,
                 const std::vector<std::string>& lines);

}  // namespace desktop
