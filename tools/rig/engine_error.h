#pragma once
// The engine's fatal conditions in the programs that run it besides the reader. The reader's
// exit routine ends the program; here the engine's Fatal ends only the operation, with an
// EngineError that carries the message's number, the text the reader would print and the
// cause the engine gave (Fatal::fail), which a tool says beside it (engine_failure).

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

#include "container/fatal.h"
#include "shell/messages.h"

namespace rig {

class EngineError : public std::runtime_error {
 public:
  explicit EngineError(uint8_t message, std::string cause = {})
      : std::runtime_error(shell::message_text(message)),
        message_(message),
        cause_(std::move(cause)) {}
  uint8_t message() const { return message_; }  // container::kMsg...
  // What caused it, in a few words ("missing member VX.PIC"); empty when the engine said
  // nothing.
  const std::string& cause() const { return cause_; }

 private:
  uint8_t message_;
  std::string cause_;
};

// What a tool says about `e`, as every place says why the engine ended
// (shell/ending_cause.h): the cause, with the message the reader would end with ("missing
// member VX.PIC (the reader ends with \"File error.\")"), or the message alone when no cause
// was given.
std::string engine_failure(const EngineError& e);

class ThrowingFatal : public container::Fatal {
 public:
  [[noreturn]] void exit_with_message(uint8_t message) override {
    throw EngineError(message, std::exchange(cause_, {}));
  }

 protected:
  void note_cause(std::string cause) override { cause_ = std::move(cause); }

 private:
  std::string cause_;
};

}  // namespace rig
