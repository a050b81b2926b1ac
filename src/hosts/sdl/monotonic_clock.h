#pragma once
// The desktop host's clock: microseconds that only ever go forward (not the wall clock).

#include <cstdint>

namespace hosts {

uint64_t monotonic_us();
// Sleeps until monotonic_us() reaches `t_us`, through interruptions by signals.
void sleep_until_monotonic_us(uint64_t t_us);

}  // namespace hosts
