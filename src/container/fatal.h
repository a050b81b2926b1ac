#pragma once
// The one way out of the program on a fatal condition. The application shell implements
// it (`exit_with_message`); every engine part below the shell receives it in its constructor
// and calls it where a fatal condition ends the program. It never returns: it ends by the
// DOS terminate service, which throws platform::ProcessExit.

#include <cstdint>

namespace container {

// Message numbers of the exit routine.
enum Message : uint8_t {
  kMsgGoodbye = 0,
  kMsgFileError = 1,
  kMsgNoMouse = 2,
  kMsgUnknownLbm = 3,
  kMsgNoMemory = 4,
  kMsgOutOfSegment = 5,
};

class Fatal {
 public:
  virtual ~Fatal() = default;
  [[noreturn]] virtual void exit_with_message(uint8_t message) = 0;
};

}  // namespace container
