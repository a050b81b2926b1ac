// Watches the X display (DISPLAY) for bench/process-metrics, with the X server's own view
// of events instead of the times at which helper programs were started.
//
//   x_watch startup RUNS FOLDER PROGRAM
//     Starts PROGRAM in FOLDER RUNS times, one after the other, with VX_TRACE_FIRST_FRAME=1
//     (and the caller's environment); for each run prints the milliseconds from just before
//     the process is created to its first top-level window being mapped (the MapNotify
//     reaching this client) and to its first frame (the realtime the program reports), then
//     ends it with SIGTERM (SIGKILL after two seconds). Prints "startup MAPPED_MS
//     FIRST_FRAME_MS PACED_MS" per run, the last being the paced waits the program reports
//     before its first frame.
//
//   x_watch release
//     Prints "release REALTIME_NS" for the next button release anywhere on the display, at
//     the time the X server gave the event (XInput 2 raw events, which every client may
//     watch, XTEST's included), converted from the server's monotonic milliseconds to
//     the realtime clock, then ends. Prints "ready" once it is watching.

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int64_t clock_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Display* open_display() {
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    std::fprintf(stderr, "x_watch: cannot open the display\n");
    std::exit(1);
  }
  return d;
}

// One run: the two times in ms, negative when not seen within the time limit.
struct StartupRun {
  double mapped_ms = -1;
  double first_frame_ms = -1;
  double paced_ms = -1;  // of the time to the first frame, the paced waits
};

StartupRun one_startup(Display* d, const char* folder, const char* program) {
  StartupRun run;
  int err[2];
  if (pipe2(err, O_CLOEXEC) != 0) {
    return run;
  }
  const int64_t start_ns = clock_ns(CLOCK_REALTIME);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(err[1], STDERR_FILENO);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    if (chdir(folder) != 0) {
      _exit(127);
    }
    setenv("VX_TRACE_FIRST_FRAME", "1", 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(err[1]);
  std::string text;
  const int64_t deadline = clock_ns(CLOCK_MONOTONIC) + 20'000'000'000;
  while ((run.mapped_ms < 0 || run.first_frame_ms < 0) && clock_ns(CLOCK_MONOTONIC) < deadline) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && run.mapped_ms < 0) {
        run.mapped_ms = static_cast<double>(clock_ns(CLOCK_REALTIME) - start_ns) / 1e6;
      }
    }
    pollfd fds[2] = {{ConnectionNumber(d), POLLIN, 0}, {err[0], POLLIN, 0}};
    poll(fds, 2, 100);
    if (fds[1].revents != 0) {
      char buf[512];
      const ssize_t n = read(err[0], buf, sizeof buf);
      if (n <= 0) {
        break;  // the program ended
      }
      text.append(buf, static_cast<size_t>(n));
      const size_t at = text.find("first frame");
      const size_t rt = text.find("at realtime ", at == std::string::npos ? 0 : at);
      if (at != std::string::npos && rt != std::string::npos &&
          text.find('\n', rt) != std::string::npos) {
        const int64_t frame_ns = std::strtoll(text.c_str() + rt + 12, nullptr, 10);
        run.first_frame_ms = static_cast<double>(frame_ns - start_ns) / 1e6;
        const size_t paced = text.rfind('(', rt);
        if (paced != std::string::npos && paced > at) {
          run.paced_ms = std::strtod(text.c_str() + paced + 1, nullptr) / 1e3;
        }
      }
    }
  }
  // Ended as a closed window would end it; killed if that takes over two seconds.
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 40 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    usleep(50'000);
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  close(err[0]);
  if (run.first_frame_ms < 0) {
    std::fprintf(stderr, "x_watch: no first frame; the program said:\n%s", text.c_str());
  }
  return run;
}

int startup(int runs, const char* folder, const char* program) {
  Display* d = open_display();
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, True);
  for (int i = 0; i < runs; ++i) {
    const StartupRun run = one_startup(d, folder, program);
    std::printf("startup %.1f %.1f %.1f\n", run.mapped_ms, run.first_frame_ms, run.paced_ms);
    std::fflush(stdout);
    XSync(d, True);  // the unmapping of this run's window is no concern of the next
  }
  XCloseDisplay(d);
  return 0;
}

int release() {
  Display* d = open_display();
  int opcode = 0, event = 0, error = 0;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error)) {
    std::fprintf(stderr, "x_watch: no XInput extension\n");
    return 1;
  }
  int major = 2, minor = 2;  // 2.1 and later: raw events reach every client, grabs or not
  if (XIQueryVersion(d, &major, &minor) != Success) {
    std::fprintf(stderr, "x_watch: no XInput 2.2\n");
    return 1;
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawButtonRelease);
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.xcookie.type == GenericEvent && e.xcookie.extension == opcode &&
        XGetEventData(d, &e.xcookie)) {
      if (e.xcookie.evtype == XI_RawButtonRelease) {
        const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
        // The server stamps events with its monotonic clock in milliseconds (32 bits).
        const int64_t mono_ns = clock_ns(CLOCK_MONOTONIC);
        const int64_t real_ns = clock_ns(CLOCK_REALTIME);
        const int64_t now_ms = mono_ns / 1000000;
        const int64_t age_ms = static_cast<uint32_t>(static_cast<uint32_t>(now_ms) - raw->time);
        const int64_t event_real_ns = real_ns - (mono_ns - (now_ms - age_ms) * 1000000);
        std::printf("release %lld\n", static_cast<long long>(event_real_ns));
        XFreeEventData(d, &e.xcookie);
        break;
      }
      XFreeEventData(d, &e.xcookie);
    }
  }
  XCloseDisplay(d);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "startup") == 0) {
    return startup(std::atoi(argv[2]), argv[3], argv[4]);
  }
  if (argc == 2 && std::strcmp(argv[1], "release") == 0) {
    return release();
  }
  std::fprintf(stderr, "usage: x_watch startup RUNS FOLDER PROGRAM | x_watch release\n");
  return 2;
}
