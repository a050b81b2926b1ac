#include "tools/rig/engine_error.h"

#include "shell/messages.h"

namespace rig {

std::string message_text(uint8_t message) {
  const std::string_view text =
      shell::kMessageTable[message < shell::kMessageTable.size() ? message : 0];
  return std::string(text.substr(0, text.find('$')));
}

std::string engine_failure(const EngineError& e) {
  if (e.cause().empty()) {
    return e.what();
  }
  return e.cause() + " (the reader ends with \"" + e.what() + "\")";
}

}  // namespace rig
