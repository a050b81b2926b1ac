#include "tools/files/wav_header.h"

namespace toolfiles {
namespace {

void put(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
}

}  // namespace

std::vector<uint8_t> wav_header(uint32_t samples, uint32_t rate_hz) {
  std::vector<uint8_t> out;
  out.reserve(44);  // the header's size; also spares GCC 12 at -O3 a false -Wstringop-overflow
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(out, 36 + samples + (samples & 1), 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, 1, 2);  // mono
  put(out, rate_hz, 4);
  put(out, rate_hz, 4);  // bytes a second
  put(out, 1, 2);        // bytes a sample frame
  put(out, 8, 2);        // bits a sample
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(out, samples, 4);
  return out;
}

}  // namespace toolfiles
