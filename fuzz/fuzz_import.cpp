// libFuzzer entry for vxfuzz::import_one_input (harness.h). Replay: fuzz_import FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::import_one_input(data, size);
  return 0;
}
