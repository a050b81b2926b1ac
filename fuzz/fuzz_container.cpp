// libFuzzer entry: arbitrary bytes as the container. Replay: fuzz_container FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::container_one_input(data, size);
  return 0;
}
