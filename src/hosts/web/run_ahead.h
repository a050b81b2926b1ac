#pragma once
// An address that names a page (address_place.h) lands on it as fast as the quickest click
// through the intro would, without showing the intro: the host presses the intro's button
// at the first read of its wait, where a user's click is taken, and until the reader shows
// its first page the host runs the machine's clock ahead of the wall clock instead of
// waiting for it. The program still meets every delay, retrace and palette step at its own
// time and in the same order; the host only neither waits for them nor shows their frames,
// and, while the page plays sound, runs the timer interrupt (the music) for the time
// skipped, unheard. From the page on, the clock keeps its lead and goes at the wall clock's
// pace: the page's own fade-in is shown as it comes. Free of the browser's API, so that the
// tests run it natively.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace hosts {

class RunAhead {
 public:
  // `asked`: the address names a page, the intro passed by itself.
  explicit RunAhead(bool asked) : press_pending_(asked), running_(asked) {}

  // The machine's clock at wall-clock time `wall_us`.
  uint64_t clock_us(uint64_t wall_us) const { return wall_us + lead_us_; }
  // Whether the clock runs ahead now: the host then neither waits nor shows frames.
  bool running() const { return running_; }

  // The machine waits until `t_us` on its clock. While running ahead the clock is there at
  // once, and the time skipped (0 when it was there already) is returned; otherwise
  // nothing: the host waits.
  std::optional<uint64_t> skip_to(uint64_t t_us, uint64_t wall_us);

  // At each pointer read: true once, at the first read at which the program waits for the
  // button (`button_awaited`); the host presses it there. A later read ends the run: the
  // program is back at its input, past the intro (the page it shows ends it before that).
  bool press_at_read(bool button_awaited);

  // The reader shows a page: the run ends.
  void page_shown() { running_ = false; }

  // How many samples of a stream at `rate_hz` the skipped `skipped_us` hold, what is left of
  // a sample carried to the next call.
  size_t samples_in(uint64_t skipped_us, uint32_t rate_hz);

 private:
  bool press_pending_;
  bool pressed_ = false;
  bool running_;
  uint64_t lead_us_ = 0;
  uint64_t sample_remainder_ = 0;  // in microseconds x hertz
};

}  // namespace hosts
