// libFuzzer entry for vxfuzz::article_one_input (harness.h). Replay: fuzz_article FILE...
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxfuzz::article_one_input(data, size);
  return 0;
}
