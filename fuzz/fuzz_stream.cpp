// libFuzzer entry: arbitrary bytes as the container, streamed. Replay: fuzz_stream FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::stream_one_input(data, size);
  return 0;
}
