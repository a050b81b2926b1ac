#include "hosts/web/run_ahead.h"

namespace hosts {

std::optional<uint64_t> RunAhead::skip_to(uint64_t t_us, uint64_t wall_us) {
  if (!running_) {
    return std::nullopt;
  }
  const uint64_t now = clock_us(wall_us);
  if (t_us <= now) {
    return 0;
  }
  lead_us_ += t_us - now;
  return t_us - now;
}

bool RunAhead::press_at_read(bool button_awaited) {
  if (pressed_) {
    running_ = false;
    return false;
  }
  if (press_pending_ && button_awaited) {
    press_pending_ = false;
    pressed_ = true;
    return true;
  }
  return false;
}

size_t RunAhead::samples_in(uint64_t skipped_us, uint32_t rate_hz) {
  constexpr uint64_t kUsPerSecond = 1000000;
  const uint64_t total = skipped_us * rate_hz + sample_remainder_;
  sample_remainder_ = total % kUsPerSecond;
  return static_cast<size_t>(total / kUsPerSecond);
}

}  // namespace hosts
