#include "hosts/sdl/monotonic_clock.h"

#include <time.h>

#include <cerrno>

namespace hosts {

uint64_t monotonic_us() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000u + static_cast<uint64_t>(t.tv_nsec) / 1000u;
}

void sleep_until_monotonic_us(uint64_t t_us) {
  timespec t{};
  t.tv_sec = static_cast<time_t>(t_us / 1000000u);
  t.tv_nsec = static_cast<long>((t_us % 1000000u) * 1000u);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

}  // namespace hosts
