#include "tools/rig/engine_error.h"

#include "shell/ending_cause.h"

namespace rig {

std::string engine_failure(const EngineError& e) {
  return shell::cause_line({e.message(), e.cause()}, shell::CauseFor::kTool);
}

}  // namespace rig
