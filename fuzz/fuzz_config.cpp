// libFuzzer entry for vxfuzz::config_one_input (harness.h). Replay: fuzz_config FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::config_one_input(data, size);
  return 0;
}
