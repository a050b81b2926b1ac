#pragma once
// Ends the main thread's wait for SDL events from elsewhere: a quit signal's handler and the
// sound output's thread call `EventWake::wake`, and an SDL event of our own ("look again")
// ends the wait at once, whatever the wait's length. So the main thread can wait for events
// with no timeout of its own, and still see a signal or a sound server gone at once.
//
// A signal handler may not push SDL events (SDL takes locks and allocates), so the handler
// only writes to an eventfd; a thread of ours, blocked on it with every signal masked (it
// never wakes otherwise), pushes the event. SDL's own wait would not end on the signal
// either: it takes the interrupted poll for a spurious wake-up and waits on. The event goes
// only once SDL's events are up (`start`, on the main thread, once a window opened) and no
// longer after `stop` (before SDL quits); a wake before `start` is pushed at `start`.

#include <SDL.h>

#include <cstdint>
#include <thread>

namespace hosts {

class EventWake {
 public:
  EventWake();   // makes the eventfd the wakes go to
  ~EventWake();  // stops and closes it
  EventWake(const EventWake&) = delete;
  EventWake& operator=(const EventWake&) = delete;

  // From any thread, and from a signal handler (it only writes to a descriptor): the main
  // thread's wait for events ends. Nothing while no EventWake lives.
  static void wake() noexcept;

  // SDL's event queue is up: wakes become events from now on. On the main thread; again
  // does nothing.
  void start();
  // Before SDL's events go: no event is pushed any more. Again does nothing.
  void stop();

  // Whether `event` is one of ours (it carries nothing: whoever waited looks again).
  bool is_wake(const SDL_Event& event) const { return started_ && event.type == type_; }

 private:
  void run();

  int fd_ = -1;
  uint32_t type_ = 0;
  bool started_ = false;
  std::thread thread_;
};

}  // namespace hosts
