/*
 * Each set records the variable's earlier value, or its absence, before applying the new one; the
 * destructor replays those records newest first, so a name set twice ends at its value from before
 * the first set. Copying is deleted so that only one object restores.
 */
#pragma once
// Environment variables set for one test and put back after it.

#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

class Environment {
 public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  // `value`: none unsets it.
  void set(const char* name, const std::optional<std::string>& value) {
    const char* old = std::getenv(name);
    // The old value is copied into a string at once, because the pointer getenv returns may not
    // survive the setenv that follows.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    apply(name, value);
  }
  ~Environment() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      apply(it->first.c_str(), it->second);
    }
  }

 private:
  static void apply(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace vxtest
