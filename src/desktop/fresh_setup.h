#pragma once
// With --setup: the Vx.Cfg is made afresh in a folder of its own, so that the
// first-run questions are asked; the answers take the place of the old file only once they
// are all given (and the run's colour scheme is written into them), and an abandoned setup
// leaves the old file as it was.

#include <filesystem>
#include <system_error>

#include "platform/machine.h"

namespace desktop {

class FreshSetup {
 public:
  // The machine's Vx.Cfg is redirected into the fresh folder; `target` is the file the
  // answers replace when this ends.
  FreshSetup(platform::Machine& machine, std::filesystem::path target);
  ~FreshSetup();
  FreshSetup(const FreshSetup&) = delete;
  FreshSetup& operator=(const FreshSetup&) = delete;

 private:
  std::filesystem::path target_;
  std::filesystem::path folder_;
  std::error_code ec_;
};

}  // namespace desktop
