// Listens to what a sound server plays, for bench/sound-metrics: records a source (a null
// sink's monitor) with the time each piece was heard, and reads such a recording.
//
//   sound_watch record SOURCE SECONDS FILE
//     Records SOURCE as 16-bit mono at 44,100 Hz into FILE for SECONDS (or until SIGTERM
//     or SIGINT), and into FILE.times one line "SAMPLE REALTIME_NS" per piece read: the
//     realtime at which sample number SAMPLE (counted from 0) reached the source, that is
//     the time of reading less the latency the server reports. Prints "ready" once
//     recording.
//
//   sound_watch silence-after FILE REALTIME_NS
//     Prints the milliseconds from REALTIME_NS to the first sample of the silence that
//     follows it and lasts to the end of the recording (at least 100 ms of it), or "NA".
//
//   sound_watch gaps FILE MIN_MS
//     Prints "gaps N longest_ms L sound_s S": the silent stretches of MIN_MS or more between
//     the first and the last sound of the recording, the longest one, and the time from the
//     first to the last sound.
//
// Silence is a sample within kSilent of zero: what the player gives out for silence comes
// out of the server as exact zeros, and so does a stretch the server had no data for.

#include <pulse/error.h>
#include <pulse/simple.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// PulseAudio's description of a sample format.
using SampleFormat = pa_sample_spec;

constexpr uint32_t kRate = 44100;
constexpr int kSilent = 2;
constexpr size_t kPieceSamples = kRate / 500;  // 2 ms
constexpr double kMinTrailingSilenceMs = 100;

volatile sig_atomic_t g_stop = 0;  // set by the signal handler only

void on_signal(int) {
  g_stop = 1;
}

int64_t realtime_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int record(const char* source, double seconds, const std::string& file) {
  struct sigaction sa {};
  sa.sa_handler = on_signal;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // What the recording asks of the sink: signed 16-bit mono at the watch's rate.
  const SampleFormat format{PA_SAMPLE_S16LE, kRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize = static_cast<uint32_t>(kPieceSamples * sizeof(int16_t));
  int error = 0;
  pa_simple* s = pa_simple_new(nullptr, "vx-sound-watch", PA_STREAM_RECORD, source, "watch",
                               &format, nullptr, &attr, &error);
  if (s == nullptr) {
    std::fprintf(stderr, "sound_watch: cannot record %s: %s\n", source, pa_strerror(error));
    return 1;
  }
  std::ofstream samples(file, std::ios::binary);
  std::ofstream times(file + ".times");
  std::printf("ready\n");
  std::fflush(stdout);
  const int64_t end = realtime_ns() + static_cast<int64_t>(seconds * 1e9);
  std::vector<int16_t> piece(kPieceSamples);
  uint64_t count = 0;
  while (g_stop == 0 && realtime_ns() < end) {
    if (pa_simple_read(s, piece.data(), piece.size() * sizeof(int16_t), &error) < 0) {
      std::fprintf(stderr, "sound_watch: %s\n", pa_strerror(error));
      break;
    }
    const int64_t now = realtime_ns();
    const pa_usec_t latency = pa_simple_get_latency(s, &error);
    samples.write(reinterpret_cast<const char*>(piece.data()),
                  static_cast<std::streamsize>(piece.size() * sizeof(int16_t)));
    count += piece.size();
    // The last sample read reached the source `latency` ago.
    times << count - 1 << ' ' << now - static_cast<int64_t>(latency) * 1000 << '\n';
  }
  pa_simple_free(s);
  return 0;
}

struct Recording {
  std::vector<int16_t> samples;
  std::vector<std::pair<uint64_t, int64_t>> times;  // sample -> realtime ns
};

bool load(const std::string& file, Recording& r) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    return false;
  }
  const auto bytes = static_cast<size_t>(in.tellg());
  r.samples.resize(bytes / sizeof(int16_t));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(r.samples.data()),
          static_cast<std::streamsize>(r.samples.size() * sizeof(int16_t)));
  std::ifstream times(file + ".times");
  uint64_t sample = 0;
  int64_t ns = 0;
  while (times >> sample >> ns) {
    r.times.emplace_back(sample, ns);
  }
  return !r.samples.empty() && !r.times.empty();
}

bool silent(int16_t v) {
  return std::abs(static_cast<int>(v)) <= kSilent;
}

// The realtime of sample `i`, from the times of the pieces read within a second of it at
// the sample rate. Each piece's time is late by however long its read waited to be
// scheduled, so the earliest estimate holds.
int64_t time_of(const Recording& r, uint64_t i) {
  int64_t best = INT64_MAX;  // no piece near: the caller's recording is too short
  for (const auto& [sample, ns] : r.times) {
    const double offset_s = (static_cast<double>(i) - static_cast<double>(sample)) / kRate;
    if (std::abs(offset_s) > 1.0) {
      continue;
    }
    best = std::min(best, ns + static_cast<int64_t>(offset_s * 1e9));
  }
  return best;
}

int silence_after(const std::string& file, int64_t after_ns) {
  Recording r;
  if (!load(file, r)) {
    std::printf("NA\n");
    return 1;
  }
  // The trailing silence: back from the end to the last sound.
  size_t start = r.samples.size();
  while (start > 0 && silent(r.samples[start - 1])) {
    --start;
  }
  const double trailing_ms = (r.samples.size() - start) * 1000.0 / kRate;
  if (trailing_ms < kMinTrailingSilenceMs || start == 0) {
    std::printf("NA\n");
    return 1;
  }
  std::printf("%.1f\n", static_cast<double>(time_of(r, start) - after_ns) / 1e6);
  return 0;
}

int gaps(const std::string& file, double min_ms) {
  Recording r;
  if (!load(file, r)) {
    std::printf("gaps NA longest_ms NA sound_s 0\n");
    return 1;
  }
  size_t first = 0;
  while (first < r.samples.size() && silent(r.samples[first])) {
    ++first;
  }
  size_t last = r.samples.size();
  while (last > first && silent(r.samples[last - 1])) {
    --last;
  }
  const auto min_run = static_cast<size_t>(min_ms * kRate / 1000.0);
  size_t count = 0;
  size_t longest = 0;
  size_t run = 0;
  for (size_t i = first; i < last; ++i) {
    if (silent(r.samples[i])) {
      ++run;
      continue;
    }
    if (run >= min_run) {
      ++count;
    }
    longest = std::max(longest, run);
    run = 0;
  }
  std::printf("gaps %zu longest_ms %.1f sound_s %.1f\n", count, longest * 1000.0 / kRate,
              static_cast<double>(last - first) / kRate);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "record" && argc == 5) {
    return record(argv[2], std::atof(argv[3]), argv[4]);
  }
  if (what == "silence-after" && argc == 4) {
    return silence_after(argv[2], std::strtoll(argv[3], nullptr, 10));
  }
  if (what == "gaps" && argc == 4) {
    return gaps(argv[2], std::atof(argv[3]));
  }
  std::fprintf(stderr,
               "usage: sound_watch record SOURCE SECONDS FILE\n"
               "       sound_watch silence-after FILE REALTIME_NS\n"
               "       sound_watch gaps FILE MIN_MS\n");
  return 2;
}
