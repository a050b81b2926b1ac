#include "tools/vxtool/failure_text.h"

#include "shell/ending_cause.h"
#include "tools/rig/engine_error.h"

namespace vxtool {

std::string failure_text(const std::string& file, const std::exception& e, bool container) {
  if (const auto* ended = dynamic_cast<const rig::EngineError*>(&e)) {
    return shell::cause_line({ended->message(), ended->cause()}, shell::CauseFor::kTool, file,
                             container ? std::filesystem::path(file) : std::filesystem::path());
  }
  return e.what();
}

}  // namespace vxtool
