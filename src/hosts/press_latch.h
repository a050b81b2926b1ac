#pragma once
// A click shorter than the time between two looks must still be seen as a press, by both
// reads of the poll that finds it (the reader reads the pointer twice a poll): every host
// holds a release back in its queue until the press before it has been read that often.
// A host whose pointer jumps to where the press is (a tap on a touch screen: a move and a
// press at once) also holds the press back until the move has been read that often, so that
// the reader sees the pointer over the tapped link before the press lands.

#include <cstdint>

namespace hosts {

class PressLatch {
 public:
  static constexpr int kReads = 2;

  // The buttons handed on change from `before` to `after`: a button newly down is a press.
  void buttons_change(uint16_t before, uint16_t after) {
    if ((after & ~before) != 0) {
      reads_ = 0;
    }
  }
  // The Shift keys handed on change: a Shift newly down is a press.
  void shift_change(bool left_before, bool right_before, bool left, bool right) {
    if ((left && !left_before) || (right && !right_before)) {
      reads_ = 0;
    }
  }
  // The pointer moved.
  void moved() { move_reads_ = 0; }
  // The reader read the pointer.
  void read() {
    if (reads_ < kReads) {
      ++reads_;
    }
    if (move_reads_ < kReads) {
      ++move_reads_;
    }
  }
  // Whether a release must wait: the last press has not been read kReads times yet.
  bool holds_release() const { return reads_ < kReads; }
  // Whether a press must wait: the last move has not been read kReads times yet.
  bool holds_press() const { return move_reads_ < kReads; }

 private:
  int reads_ = kReads;
  int move_reads_ = kReads;
};

}  // namespace hosts
