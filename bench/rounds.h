#pragma once
// Interleaved rounds for comparative benchmarks. Every contender takes one turn per round,
// the order rotating from round to round, so that a change in the machine's load reaches
// all contenders alike; each ratio is taken within one round and reported as the median
// with its range over the rounds. Figures are CPU time (of this thread, or of a child
// process), which a loaded machine disturbs less than elapsed time.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// One turn's cost: CPU and elapsed seconds and the units of work done (samples, pictures).
struct Turn {
  double cpu_seconds = 0;
  double wall_seconds = 0;
  double units = 0;
};

// The median, smallest and largest of a set of values.
struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
  // The range relative to the median, 0.25 for a range of 25 %.
  double width() const { return median > 0 ? (high - low) / median : 0; }
};
Spread spread(std::vector<double> values);

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string load_average();

// The processor's model name, as /proc/cpuinfo gives it.
std::string cpu_model();

// Runs `body` `repeat` times on this thread and measures its CPU time.
Turn timed_in_thread(const std::function<void()>& body, int repeat, double units_each);

class Rounds {
 public:
  // `title` names the comparison in the printed output.
  Rounds(std::string title, int rounds);

  // A contender whose turn is `measure`; returns its index.
  size_t add(std::string name, std::function<Turn()> measure);
  // A contender running `body` (one unit of `units_each`) on this thread, repeated so that
  // one turn takes about `turn_seconds` of CPU time (calibrated once, before the rounds).
  size_t add_in_thread(std::string name, std::function<void()> body, double units_each,
                       double turn_seconds);

  // Runs the rounds and prints the load at the start and end and each contender's median.
  void run();

  // Median units per CPU second of contender `c`.
  double rate(size_t c) const;
  // Per round: how many times more units per CPU second `ours` does than `anchor`.
  Spread ratio(size_t ours, size_t anchor) const;

  // "median of N interleaved rounds, CPU time, CPU MODEL", with a warning when the range of `s` is
  // wider than 25 % (also printed).
  std::string basis(const Spread& s) const;
  // "3.12x (2.95-3.30x)".
  static std::string ratio_text(const Spread& s);

  int rounds() const { return rounds_; }

 private:
  struct Contender {
    std::string name;
    std::function<Turn()> measure;
    std::vector<Turn> turns;
  };
  std::string title_;
  int rounds_;
  std::vector<Contender> contenders_;
};

}  // namespace bench
