#pragma once
// The one way out of the program on a fatal condition. The application shell implements
// it (`exit_with_message`); every engine part below the shell receives it in its constructor
// and calls it where a fatal condition ends the program. It never returns: it ends by the
// DOS terminate service, which throws platform::ProcessExit.
//
// `fail` is the same ending with what caused it said in a few words ("missing member
// TARTALOM.TXT"): the exit routine and its message stay as they are, and the cause is kept
// for the host, which says it on standard error beside the issue's own message.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

  [[noreturn]] void fail(uint8_t message, std::string cause) {
    note_cause(std::move(cause));
    exit_with_message(message);
    // Not reached: the compilers do not carry [[noreturn]] through a virtual call.
    __builtin_unreachable();
  }

 protected:
  // Keeps the cause of the ending that follows; an implementation that has no use for it
  // drops it.
  virtual void note_cause(std::string /*cause*/) {}
};

// A member's name as a cause names it: the bytes up to its first NUL.
inline std::string member_name(std::string_view name) {
  return std::string(name.substr(0, name.find('\0')));
}

}  // namespace container
