#pragma once
// The hash that the reader's state files are keyed by: FNV-1a, 64 bits, written as 16
// lowercase hex digits. An issue's key (its folder's real path and its container's bytes), a
// kept answer's (the program's bytes too) and the name of a configuration kept for an issue
// on read-only media all come from it. A key only keeps issues apart; nothing relies on it
// being hard to forge.

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace desktop {

class KeyHash {
 public:
  void add(std::span<const uint8_t> bytes) {
    for (const uint8_t b : bytes) {
      hash_ = (hash_ ^ b) * kPrime;
    }
  }
  void add(std::string_view text) {
    add(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  std::string hex() const {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
    return text;
  }

 private:
  static constexpr uint64_t kOffsetBasis = 0xCBF29CE484222325u;
  static constexpr uint64_t kPrime = 0x100000001B3u;
  uint64_t hash_ = kOffsetBasis;
};

// The hash of `text` alone, as hex.
inline std::string key_hash(std::string_view text) {
  KeyHash hash;
  hash.add(text);
  return hash.hex();
}

}  // namespace desktop
