#pragma once
// A stand-in for the reader's exit routine: records the message and unwinds.

#include <cstdint>

#include "container/fatal.h"

namespace vxtest {

struct FatalCalled {
  uint8_t message;
};

class FatalRecorder : public container::Fatal {
 public:
  [[noreturn]] void exit_with_message(uint8_t message) override { throw FatalCalled{message}; }
};

}  // namespace vxtest
