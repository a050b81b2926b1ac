#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "music/driver/module.h"
#include "tools/import/conversion.h"

namespace vxfuzz {
namespace {

// A pass is walked for at most this long here, so that one input stays quick.
constexpr double kLongestPassSeconds = 20;

}  // namespace

void import_one_input(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  const auto module = import::TrackerModule::load(bytes, &error);
  if (!module) {
    return;
  }
  (void)module->format_name();
  std::vector<int> chosen = module->channels_with_notes();
  if (chosen.size() > import::kMaxChosenChannels) {
    chosen.clear();  // folded into the four voices
  }
  const uint16_t rate =
      size > 0 ? static_cast<uint16_t>(1000 + 100 * (data[size - 1] % 211)) : 22000;
  const import::Conversion c = import::convert_module(*module, chosen, rate, kLongestPassSeconds);
  if (c.outcome == import::Conversion::Outcome::kDone) {
    require(c.module.module.size() <= music::driver::kMaxModuleBytes,
            "the converted module is larger than the reader reads");
    require(c.plan.copies.size() <= static_cast<size_t>(music::driver::kInstrumentCount),
            "more copies than instruments");
  }
}

}  // namespace vxfuzz
