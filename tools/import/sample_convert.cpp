#include "tools/import/sample_convert.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

#include "music/driver/module.h"

namespace import {
namespace {

std::vector<float> resample(const std::vector<float>& in, double ratio) {
  if (ratio == 1.0 || in.empty()) {
    return in;
  }
  std::vector<float> out(static_cast<size_t>(std::ceil(in.size() * ratio)) + 64);
  SRC_DATA data{};
  data.data_in = in.data();
  data.data_out = out.data();
  data.input_frames = static_cast<long>(in.size());
  data.output_frames = static_cast<long>(out.size());
  data.src_ratio = ratio;
  data.end_of_input = 1;
  if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0) {
    out.assign(static_cast<size_t>(std::lround(in.size() * ratio)), 0.0f);
    return out;
  }
  out.resize(static_cast<size_t>(data.output_frames_gen));
  return out;
}

uint8_t to_byte(float v) {
  const long s = std::lround(v * 128.0f);
  return static_cast<uint8_t>(static_cast<int8_t>(std::clamp(s, -128L, 127L)));
}

}  // namespace

DriverSample convert_sample(const TrackerSample& sample, const SampleCopy& copy) {
  DriverSample out;
  const double r = copy.ratio;
  std::vector<float> result;
  if (sample.loop_start < 0) {
    result = resample(sample.frames, r);
    result.resize(std::min<size_t>(static_cast<size_t>(std::lround(sample.frames.size() * r)),
                                   music::driver::kMaxSampleBytes));
  } else {
    // The part before the loop, then the loop played on long enough that the filter has
    // settled; the copy's loop is one period of the settled output, its length the exact
    // loop_bytes, so the loop joins without a seam.
    const size_t start = static_cast<size_t>(sample.loop_start);
    const size_t loop = static_cast<size_t>(sample.loop_end - sample.loop_start);
    const size_t periods = 3 * static_cast<size_t>(copy.loop_repeats) + 2;
    std::vector<float> in(sample.frames.begin(), sample.frames.begin() + static_cast<long>(start));
    for (size_t k = 0; k < periods; ++k) {
      in.insert(in.end(), sample.frames.begin() + static_cast<long>(start),
                sample.frames.begin() + static_cast<long>(start + loop));
    }
    const std::vector<float> played = resample(in, r);
    const size_t m = static_cast<size_t>(copy.loop_bytes);
    const size_t a = std::min(static_cast<size_t>(std::lround(start * r)), played.size());
    result.assign(played.begin(), played.begin() + static_cast<long>(a));
    for (size_t i = 0; i < m; ++i) {
      const size_t at = a + m + i;
      result.push_back(at < played.size() ? played[at] : 0.0f);
    }
    out.loop_start = static_cast<int>(a);
  }
  out.bytes.reserve(result.size());
  for (float v : result) {
    out.bytes.push_back(to_byte(v));
  }
  return out;
}

}  // namespace import
