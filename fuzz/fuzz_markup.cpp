// libFuzzer entry for vxfuzz::markup_one_input (harness.h). Replay: fuzz_markup FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::markup_one_input(data, size);
  return 0;
}
