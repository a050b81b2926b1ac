#pragma once
// Fuzz harness bodies, one per parser of outside data. The libFuzzer entry points
// (fuzz_*.cpp) and the regression table (tests/regressions/) call the same functions, so a
// finding replays as an ordinary test. Each body runs one input on a fresh headless machine
// and treats an ending of the reader (platform::ProcessExit) as a normal outcome.

#include <cstddef>
#include <cstdint>

namespace vxfuzz {

// The bytes are the container "Vx#4.exe": looks up and loads a few member names.
void container_one_input(const uint8_t* data, size_t size);
// The bytes are the container: streams the member "BEGIN.LBM", searching "BMHD", "CMAP"
// and "BODY" and reading behind each.
void stream_one_input(const uint8_t* data, size_t size);

}  // namespace vxfuzz
