// libFuzzer entry for vxfuzz::material_one_input (harness.h). Replay: fuzz_material FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::material_one_input(data, size);
  return 0;
}
