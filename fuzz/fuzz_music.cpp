// libFuzzer entry for vxfuzz::music_one_input (harness.h). Replay: fuzz_music FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::music_one_input(data, size);
  return 0;
}
