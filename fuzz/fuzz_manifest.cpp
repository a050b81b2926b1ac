// libFuzzer entry for vxfuzz::manifest_one_input (harness.h). Replay: fuzz_manifest FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::manifest_one_input(data, size);
  return 0;
}
