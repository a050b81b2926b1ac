#pragma once
// A click shorter than the time between two looks must still be seen as a press, by both
// reads of the poll that finds it (the reader reads the pointer twice a poll): every host
// holds a release back in its queue until the press before it has been read that often.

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
  // The reader read the pointer.
  void read() {
    if (reads_ < kReads) {
      ++reads_;
    }
  }
  // Whether a release must wait: the last press has not been read kReads times yet.
  bool holds_release() const { return reads_ < kReads; }

 private:
  int reads_ = kReads;
};

}  // namespace hosts
