#pragma once
// "Interrupts disabled" for the emulated machine.

#include <mutex>

namespace platform {

// "Interrupts disabled": one lock shared by the program's main flow and the timer
// interrupt that the host's audio thread runs.
class InterruptLock {
 public:
  void disable() { mutex_.lock(); }
  void enable() { mutex_.unlock(); }
  std::recursive_mutex& mutex() { return mutex_; }

 private:
  std::recursive_mutex mutex_;
};

class InterruptsDisabled {
 public:
  explicit InterruptsDisabled(InterruptLock& lock) : lock_(lock) { lock_.disable(); }
  ~InterruptsDisabled() { lock_.enable(); }
  InterruptsDisabled(const InterruptsDisabled&) = delete;
  InterruptsDisabled& operator=(const InterruptsDisabled&) = delete;

 private:
  InterruptLock& lock_;
};

}  // namespace platform
