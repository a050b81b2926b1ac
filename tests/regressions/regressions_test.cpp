// Named inputs that once troubled a parser (or sit at its edges), replayed through the fuzz
// harness bodies. Add each fuzz finding here as a case: its name, the harness, the bytes.
// Passing means: no crash, no sanitizer report, no endless loop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

struct Regression {
  const char* name;
  void (*harness)(const uint8_t*, size_t);
  std::vector<uint8_t> bytes;
};

// An MZ header whose bytes 2-4 put the directory at `l` / `p`, followed by `rest`.
std::vector<uint8_t> header(uint8_t l_low, uint8_t l_high, uint8_t p,
                            const std::vector<uint8_t>& rest) {
  std::vector<uint8_t> v = {'M', 'Z', l_low, l_high, p};
  for (uint8_t b : rest) {
    v.push_back(b);
  }
  return v;
}

std::vector<Regression> regressions() {
  return {
      {"container_empty_file", vxfuzz::container_one_input, {}},
      {"container_directory_wraps_16_bits", vxfuzz::container_one_input,
       header(1, 0, 0, {0, 0, 0})},
      {"container_name_runs_off_the_end", vxfuzz::container_one_input, header(5, 0, 1, {'V', 'X'})},
      // A member of 65,535 bytes that the file does not hold: the block keeps what memory had.
      {"container_member_past_the_end", vxfuzz::container_one_input,
       header(5, 0, 1, {'A', 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0})},
      // The stream's member starts past the end of the file: every byte is stale and the
      // search must end instead of running for ever.
      {"stream_member_past_the_end", vxfuzz::stream_one_input,
       header(5, 0, 1,
              {'B', 'E', 'G', 'I', 'N', '.', 'L', 'B', 'M', 0, 1, 0, 0, 0, 0, 0, 1, 0, 0})},
  };
}

class RegressionTest : public testing::TestWithParam<Regression> {};

TEST_P(RegressionTest, Replays) {
  const Regression& r = GetParam();
  r.harness(r.bytes.data(), r.bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Findings, RegressionTest, testing::ValuesIn(regressions()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
