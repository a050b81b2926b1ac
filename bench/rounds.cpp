/*
 * Times contenders in interleaved rounds and reduces their turns to medians. timed_in_thread
 * measures a body's thread CPU time and monotonic elapsed time over a repeat count; add_in_thread
 * settles that count once and registers the measurement as a contender. run calls every contender
 * once per round, rotating which goes first, then prints per-unit medians and ranges. rate, ratio
 * and basis read the recorded turns, so they mean something only after run.
 */
#include "bench/rounds.h"

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

namespace bench {
namespace {

// A failing clock_gettime leaves `t` at zero rather than stopping the bench.
double seconds_of(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A turn with no measured CPU time counts as rate 0 instead of dividing by zero.
double per_cpu_second(const Turn& t) {
  return t.cpu_seconds > 0 ? t.units / t.cpu_seconds : 0;
}

}  // namespace

// An empty list gives a default Spread; an even count takes the mean of the middle two, so {1, 2,
// 3, 4} has median 2.5.
Spread spread(std::vector<double> values) {
  Spread s;
  if (values.empty()) {
    return s;
  }
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  s.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
  s.low = values.front();
  s.high = values.back();
  return s;
}

// The first three fields of /proc/loadavg; empty strings if it cannot be read.
std::string load_average() {
  std::ifstream f("/proc/loadavg");
  std::string one, five, fifteen;
  f >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

Turn timed_in_thread(const std::function<void()>& body, int repeat, double units_each) {
  Turn t;
  const double cpu0 = seconds_of(CLOCK_THREAD_CPUTIME_ID);
  const double wall0 = seconds_of(CLOCK_MONOTONIC);
  for (int i = 0; i < repeat; ++i) {
    body();
  }
  t.cpu_seconds = seconds_of(CLOCK_THREAD_CPUTIME_ID) - cpu0;
  t.wall_seconds = seconds_of(CLOCK_MONOTONIC) - wall0;
  t.units = units_each * repeat;
  return t;
}

Rounds::Rounds(std::string title, int rounds) : title_(std::move(title)), rounds_(rounds) {}

size_t Rounds::add(std::string name, std::function<Turn()> measure) {
  contenders_.push_back({std::move(name), std::move(measure), {}});
  return contenders_.size() - 1;
}

size_t Rounds::add_in_thread(std::string name, std::function<void()> body, double units_each,
                             double turn_seconds) {
  // Calibration, which also warms caches: double the repeat count until a turn is long
  // enough, then scale to the wanted length.
  int repeat = 1;
  Turn t = timed_in_thread(body, repeat, units_each);
  // Doubling stops once a turn reaches an eighth of the wanted length or at 2^24 repeats. Scaling
  // example: wanted 0.08 s, 64 repeats took 0.012 s, so 64 x 0.08 / 0.012 gives 426 repeats.
  while (t.cpu_seconds < turn_seconds / 8 && repeat < (1 << 24)) {
    repeat *= 2;
    t = timed_in_thread(body, repeat, units_each);
  }
  // If even the last calibration measured no CPU time, its repeat count is kept.
  if (t.cpu_seconds > 0) {
    repeat = std::max(1, static_cast<int>(repeat * turn_seconds / t.cpu_seconds));
  }
  // The returned index is what rate and ratio take to name this contender.
  return add(std::move(name), [body = std::move(body), repeat, units_each] {
    return timed_in_thread(body, repeat, units_each);
  });
}

void Rounds::run() {
  std::printf("%s: %d interleaved rounds of %zu contenders; load average %s at the start\n",
              title_.c_str(), rounds_, contenders_.size(), load_average().c_str());
  std::fflush(stdout);
  const size_t n = contenders_.size();
  for (int r = 0; r < rounds_; ++r) {
    for (size_t k = 0; k < n; ++k) {
      // Round r starts at contender r mod n, so with four contenders no one always runs first or
      // right after the same neighbour.
      Contender& c = contenders_[(static_cast<size_t>(r) + k) % n];
      c.turns.push_back(c.measure());
    }
  }
  std::printf("%s: load average %s at the end\n", title_.c_str(), load_average().c_str());
  for (const Contender& c : contenders_) {
    std::vector<double> cpu, wall;
    for (const Turn& t : c.turns) {
      // Times per unit; a turn with no units counts as 0, and units per CPU second is the
      // reciprocal of the CPU median.
      cpu.push_back(t.units > 0 ? t.cpu_seconds / t.units : 0);
      wall.push_back(t.units > 0 ? t.wall_seconds / t.units : 0);
    }
    const Spread sc = spread(cpu);
    const Spread sw = spread(wall);
    std::printf(
        "  %-34s CPU per unit %.4g s (%.4g-%.4g), elapsed %.4g s (%.4g-%.4g), "
        "%.4g units per CPU second\n",
        c.name.c_str(), sc.median, sc.low, sc.high, sw.median, sw.low, sw.high,
        sc.median > 0 ? 1 / sc.median : 0);
  }
  std::fflush(stdout);
}

// The median of the per-turn rates, which with an even number of rounds can differ a little from
// the reciprocal printed by run.
double Rounds::rate(size_t c) const {
  std::vector<double> rates;
  for (const Turn& t : contenders_.at(c).turns) {
    rates.push_back(per_cpu_second(t));
  }
  return spread(rates).median;
}

// Turns are paired by round so both sides of a ratio ran under the same load; above 1 means `ours`
// does more units per CPU second. Pairs stop at the shorter list.
Spread Rounds::ratio(size_t ours, size_t anchor) const {
  const auto& a = contenders_.at(ours).turns;
  const auto& b = contenders_.at(anchor).turns;
  std::vector<double> ratios;
  for (size_t r = 0; r < a.size() && r < b.size(); ++r) {
    const double theirs = per_cpu_second(b[r]);
    ratios.push_back(theirs > 0 ? per_cpu_second(a[r]) / theirs : 0);
  }
  return spread(ratios);
}

std::string cpu_model() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) == 0) {
      const size_t colon = line.find(':');
      // The text after the colon and its following space.
      if (colon != std::string::npos && colon + 2 <= line.size()) {
        return line.substr(colon + 2);
      }
    }
  }
  return "unknown CPU";
}

std::string Rounds::basis(const Spread& s) const {
  // Ratios differ from one processor to another: each one says where it was taken.
  std::string text =
      "median of " + std::to_string(rounds_) + " interleaved rounds, CPU time, " + cpu_model();
  // The warning goes both to the console, with its leading "; " skipped, and onto the returned
  // text.
  if (s.width() > 0.25) {
    char warning[96];
    std::snprintf(warning, sizeof warning, "; WARNING: range %.0f %% of the median (> 25 %%)",
                  100 * s.width());
    std::printf("%s: %s\n", title_.c_str(), warning + 2);
    text += warning;
  }
  return text;
}

std::string Rounds::ratio_text(const Spread& s) {
  char text[64];
  // For example "2.50x (2.10-2.90x)": the median, then lowest and highest.
  std::snprintf(text, sizeof text, "%.2fx (%.2f-%.2fx)", s.median, s.low, s.high);
  return text;
}

}  // namespace bench
