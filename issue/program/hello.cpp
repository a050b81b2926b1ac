// HELLO: the small program of the program links. It greets the reader and, where it
// may write (not in the reader's sandbox), leaves HELLO.RAN in the current folder with the
// time it ran, so one can see that it was run.

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>

int main() {
  std::puts("Hello from Vellaxo #4! This program was started by a link in an article.");
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char stamp[32] = {};
  std::tm parts{};
  localtime_r(&now, &parts);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &parts);
  std::ofstream out("HELLO.RAN", std::ios::trunc);
  out << "HELLO ran at " << stamp << "\n";
  return out ? 0 : 1;
}
