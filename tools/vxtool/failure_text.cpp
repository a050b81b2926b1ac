#include "tools/vxtool/failure_text.h"

#include "tools/rig/engine_error.h"

namespace vxtool {

std::string failure_text(const std::string& file, const std::exception& e) {
  if (const auto* ended = dynamic_cast<const rig::EngineError*>(&e)) {
    return file + ": " + rig::engine_failure(*ended);
  }
  return e.what();
}

}  // namespace vxtool
