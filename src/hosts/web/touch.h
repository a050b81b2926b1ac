#pragma once
// Touch on the browser's screen, free of the browser's API so that the tests run it
// natively. One finger at a time is followed from touchstart to touchend and then read as
// what a phone's user means by it:
//  - a tap (short and still): a click where the finger was, or, on the setup's text screen,
//    the answer whose line it touched;
//  - a horizontal swipe: the page buttons, as a book's pages turn (to the left: the next
//    page; to the right: the previous one);
//  - anything else (a long press, a vertical drag, a second finger) does nothing, so that
//    resting a finger on the screen never presses a button.

#include <optional>

namespace hosts {
class TextScreen;
}

namespace hosts {

class TouchGesture {
 public:
  enum class Kind { kNone, kTap, kSwipeLeft, kSwipeRight };
  struct Result {
    Kind kind = Kind::kNone;
    double x = 0;  // kTap: where the finger was (CSS pixels, as the events gave them)
    double y = 0;
  };

  // A tap lasts less than this and moves less than kTapSlopPixels.
  static constexpr double kLongPressMs = 500;
  static constexpr double kTapSlopPixels = 12;
  // A swipe moves at least this far across, more than twice as far as up or down, within
  // kSwipeMs.
  static constexpr double kSwipePixels = 48;
  static constexpr double kSwipeMs = 1000;

  // A finger came down; `fingers` is how many touch the screen now.
  void start(int id, double x, double y, double time_ms, int fingers);
  // The finger `id` lifted (or the browser took the touch over: `cancelled`).
  Result end(int id, double x, double y, double time_ms, bool cancelled);

 private:
  bool tracking_ = false;
  bool spoiled_ = false;  // a second finger came: this touch means nothing
  int id_ = 0;
  double x0_ = 0;
  double y0_ = 0;
  double t0_ = 0;
};

// The setup's answer a tap on text row `row` gives: the digit that starts the row ("3.
// SoundBlaster"), when the row belongs to the list right above the prompt the cursor stands
// on (blank rows between are passed over); a row of an earlier question gives nothing.
std::optional<char> answer_on_row(const hosts::TextScreen& screen, int row);

}  // namespace hosts
