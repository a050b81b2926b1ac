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
//
//   x_watch changes WINDOW [WINDOW...]
//     Until killed, prints one line per key press ("key MONO_US"), button release
//     ("release MONO_US") and change of a window's contents ("change MONO_US INDEX", INDEX
//     the window's place among the arguments, from 0) on the monotonic clock in
//     microseconds. Input times are the X server's own (XInput 2 raw events, millisecond
//     resolution); a change is a damage report of the X server's Damage extension, taken
//     as its region goes from empty to not empty: the watcher empties it after each
//     report, so every drawing the program hands the server after that is one change.
//     Prints "ready" once it is watching.
//
//   x_watch first-pixel RUNS FOLDER PROGRAM [ARGUMENT...]
//     Like startup (the arguments given to PROGRAM), but times the first pixel that is not
//     black read back from the program's window (at each change of its contents): prints
//     "first-pixel MAPPED_MS MAPS PIXEL_MS" per run, MAPS being how many times a window of
//     the program was mapped.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/Xdamage.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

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

// Ends the program as a closed window would end it; kills it if that takes over two seconds.
void end_program(pid_t pid) {
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 40 && waitpid(pid, &status, WNOHANG) == 0; ++i) {
    usleep(50'000);
  }
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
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
  end_program(pid);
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

// The server stamps input events with its monotonic clock in milliseconds (32 bits, the
// same clock as ours): the full time in microseconds of a stamp that is not in the future.
int64_t server_time_us(Time stamp) {
  const int64_t now_ms = clock_ns(CLOCK_MONOTONIC) / 1000000;
  const int64_t age_ms = static_cast<uint32_t>(static_cast<uint32_t>(now_ms) - stamp);
  return (now_ms - age_ms) * 1000;
}

// The Damage extension, or exit.
int damage_event_base(Display* d) {
  int event_base = 0;
  int error_base = 0;
  if (!XDamageQueryExtension(d, &event_base, &error_base)) {
    std::fprintf(stderr, "x_watch: no Damage extension\n");
    std::exit(1);
  }
  return event_base;
}

// XInput 2.2 raw events of the given types on the whole display (raw events reach every
// client, grabs or not, XTEST's included); returns the extension's opcode, or exits.
int watch_raw_input(Display* d, std::initializer_list<int> types) {
  int opcode = 0, event = 0, error = 0;
  int major = 2, minor = 2;
  if (!XQueryExtension(d, "XInputExtension", &opcode, &event, &error) ||
      XIQueryVersion(d, &major, &minor) != Success) {
    std::fprintf(stderr, "x_watch: no XInput 2.2\n");
    std::exit(1);
  }
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  for (const int type : types) {
    XISetMask(bits, type);
  }
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  XISelectEvents(d, DefaultRootWindow(d), &mask, 1);
  return opcode;
}

// Once the server has taken every request so far: the caller may start its inputs.
void say_ready(Display* d) {
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
}

int release() {
  Display* d = open_display();
  const int opcode = watch_raw_input(d, {XI_RawButtonRelease});
  say_ready(d);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.xcookie.type == GenericEvent && e.xcookie.extension == opcode &&
        XGetEventData(d, &e.xcookie)) {
      const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
      const int64_t event_mono_ns = server_time_us(raw->time) * 1000;
      const int64_t event_real_ns =
          clock_ns(CLOCK_REALTIME) - (clock_ns(CLOCK_MONOTONIC) - event_mono_ns);
      XFreeEventData(d, &e.xcookie);
      std::printf("release %lld\n", static_cast<long long>(event_real_ns));
      break;
    }
  }
  XCloseDisplay(d);
  return 0;
}

int changes(const std::vector<Window>& windows) {
  Display* d = open_display();
  const int damage_base = damage_event_base(d);
  const int xi_opcode = watch_raw_input(d, {XI_RawKeyPress, XI_RawButtonRelease});
  std::vector<Damage> damages;
  for (const Window window : windows) {
    damages.push_back(XDamageCreate(d, window, XDamageReportNonEmpty));
  }
  say_ready(d);
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == damage_base + XDamageNotify) {
      const int64_t at = clock_ns(CLOCK_MONOTONIC) / 1000;
      const auto* notify = reinterpret_cast<const XDamageNotifyEvent*>(&e);
      size_t index = 0;
      while (index < damages.size() && damages[index] != notify->damage) {
        ++index;
      }
      XDamageSubtract(d, notify->damage, None, None);
      XFlush(d);
      std::printf("change %lld %zu\n", static_cast<long long>(at), index);
    } else if (e.xcookie.type == GenericEvent && e.xcookie.extension == xi_opcode &&
               XGetEventData(d, &e.xcookie)) {
      const auto* raw = static_cast<const XIRawEvent*>(e.xcookie.data);
      const char* what = e.xcookie.evtype == XI_RawKeyPress ? "key" : "release";
      std::printf("%s %lld\n", what, static_cast<long long>(server_time_us(raw->time)));
      XFreeEventData(d, &e.xcookie);
    }
    std::fflush(stdout);
  }
}

// True when some pixel of the window is not black.
bool shows_a_pixel(Display* d, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable) {
    return false;
  }
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(a.width),
                            static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (image == nullptr) {
    return false;
  }
  // Read straight from the image's rows where they hold 32-bit pixels of the machine's byte
  // order (Xvfb's depth 24): a black window is looked at whole at every report, and the
  // watcher shares the two cores with what it watches, so the look is kept cheap.
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                      std::endian::native == std::endian::little;
  bool lit = false;
  for (int y = 0; y < a.height && !lit; ++y) {
    if (direct) {
      uint32_t row_pixel = 0;
      const char* row = image->data + static_cast<ptrdiff_t>(y) * image->bytes_per_line;
      for (int x = 0; x < a.width && !lit; ++x) {
        std::memcpy(&row_pixel, row + static_cast<ptrdiff_t>(x) * 4, 4);
        lit = (row_pixel & 0xFFFFFF) != 0;
      }
      continue;
    }
    for (int x = 0; x < a.width; ++x) {
      if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) {
        lit = true;
        break;
      }
    }
  }
  XDestroyImage(image);
  return lit;
}

// One run of first-pixel: ms from just before the process is created to the first mapping
// of a window and to the first lit pixel read back, and the number of mappings then.
struct FirstPixelRun {
  double mapped_ms = -1;
  int maps = 0;
  double pixel_ms = -1;
};

int ignore_x_errors(Display*, XErrorEvent*) {
  return 0;  // a window of the program may go away between an event and our look at it
}

FirstPixelRun one_first_pixel(Display* d, int damage_base, const char* folder, char* const* argv) {
  FirstPixelRun run;
  const int64_t start_ns = clock_ns(CLOCK_MONOTONIC);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    if (chdir(folder) != 0) {
      _exit(127);
    }
    execv(argv[0], argv);
    _exit(127);
  }
  const auto ms_since_start = [start_ns] {
    return static_cast<double>(clock_ns(CLOCK_MONOTONIC) - start_ns) / 1e6;
  };
  Damage damage = 0;
  Window shown = 0;
  const int64_t deadline = clock_ns(CLOCK_MONOTONIC) + 20'000'000'000;
  while (run.pixel_ms < 0 && clock_ns(CLOCK_MONOTONIC) < deadline) {
    while (XPending(d) > 0 && run.pixel_ms < 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d)) {
        if (run.mapped_ms < 0) {
          run.mapped_ms = ms_since_start();
        }
        ++run.maps;
        if (damage != 0) {
          XDamageDestroy(d, damage);
        }
        shown = e.xmap.window;
        damage = XDamageCreate(d, shown, XDamageReportNonEmpty);
        if (shows_a_pixel(d, shown)) {
          run.pixel_ms = ms_since_start();
        }
      } else if (e.type == damage_base + XDamageNotify && shown != 0) {
        XDamageSubtract(d, damage, None, None);
        if (shows_a_pixel(d, shown)) {
          run.pixel_ms = ms_since_start();
        }
      }
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 20);
  }
  // A second mapping shortly after the first would still count: give it a moment.
  const int64_t settle = clock_ns(CLOCK_MONOTONIC) + 300'000'000;
  while (clock_ns(CLOCK_MONOTONIC) < settle) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d)) {
        ++run.maps;
      }
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 20);
  }
  if (damage != 0) {
    XDamageDestroy(d, damage);
  }
  end_program(pid);
  return run;
}

int first_pixel(int runs, const char* folder, char* const* argv) {
  Display* d = open_display();
  XSetErrorHandler(ignore_x_errors);
  const int damage_base = damage_event_base(d);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, True);
  for (int i = 0; i < runs; ++i) {
    const FirstPixelRun run = one_first_pixel(d, damage_base, folder, argv);
    std::printf("first-pixel %.1f %d %.1f\n", run.mapped_ms, run.maps, run.pixel_ms);
    std::fflush(stdout);
    XSync(d, True);
  }
  XCloseDisplay(d);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "changes") == 0) {
    std::vector<Window> windows;
    for (int i = 2; i < argc; ++i) {
      windows.push_back(static_cast<Window>(std::strtoul(argv[i], nullptr, 0)));
    }
    return changes(windows);
  }
  if (argc >= 5 && std::strcmp(argv[1], "first-pixel") == 0) {
    return first_pixel(std::atoi(argv[2]), argv[3], argv + 4);
  }
  if (argc == 5 && std::strcmp(argv[1], "startup") == 0) {
    return startup(std::atoi(argv[2]), argv[3], argv[4]);
  }
  if (argc == 2 && std::strcmp(argv[1], "release") == 0) {
    return release();
  }
  std::fprintf(
      stderr,
      "usage: x_watch startup RUNS FOLDER PROGRAM | x_watch release |\n"
      "       x_watch changes WINDOW... | x_watch first-pixel RUNS FOLDER PROGRAM [ARGUMENT...]\n");
  return 2;
}
