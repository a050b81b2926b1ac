// fake_speech_service SOCKET: the tests' fake speech service on SOCKET, for the end-to-end
// tests. Writes what it is asked to standard output, one line each ("say[hu]:TEXT" with the
// text's line breaks as "|", "stop"), until SIGTERM or SIGINT.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "support/fake_speech_service.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fake_speech_service SOCKET\n");
    return 2;
  }
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  pthread_sigmask(SIG_BLOCK, &ending, nullptr);  // the service's thread too
  vxtest::FakeSpeechService service(argv[1]);
  if (!service.bound()) {
    std::fprintf(stderr, "fake_speech_service: cannot listen on %s\n", argv[1]);
    return 1;
  }
  size_t written = 0;
  const timespec tick{0, 50 * 1000 * 1000};
  for (;;) {
    const bool end = sigtimedwait(&ending, nullptr, &tick) > 0;
    const std::vector<std::string> events = service.events();
    for (; written < events.size(); ++written) {
      std::string line = events[written];
      for (char& c : line) {
        c = c == '\n' ? '|' : c;
      }
      std::printf("%s\n", line.c_str());
    }
    std::fflush(stdout);
    if (end) {
      return 0;
    }
  }
}
