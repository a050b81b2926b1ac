// libFuzzer entry for vxfuzz::picture_one_input (harness.h). Replay: fuzz_picture FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::picture_one_input(data, size);
  return 0;
}
