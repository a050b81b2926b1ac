#pragma once
// The engine's fatal conditions in the programs that run it besides the reader. The reader's
// exit routine ends the program; here the engine's Fatal ends only the operation, with an
// EngineError that carries the message's number and the text the reader would print.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "container/fatal.h"

namespace rig {

// Exit message `message` as the reader prints it, without the "$" that ends it in the table;
// a number past the table gives the goodbye, as the exit routine does.
std::string message_text(uint8_t message);

class EngineError : public std::runtime_error {
 public:
  explicit EngineError(uint8_t message)
      : std::runtime_error(message_text(message)), message_(message) {}
  uint8_t message() const { return message_; }  // container::kMsg...

 private:
  uint8_t message_;
};

class ThrowingFatal : public container::Fatal {
 public:
  [[noreturn]] void exit_with_message(uint8_t message) override { throw EngineError(message); }
};

}  // namespace rig
