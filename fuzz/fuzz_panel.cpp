// libFuzzer entry for vxfuzz::panel_one_input (harness.h). Replay: fuzz_panel FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::panel_one_input(data, size);
  return 0;
}
