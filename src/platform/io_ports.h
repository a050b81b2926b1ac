#pragma once
// The I/O port space. Each unit registers the ports it owns (the VGA its registers, the
// timer its counters, the sound card its converters, its DSP and the speaker gate at 61h);
// the machine's IN and OUT go through here. A port no unit answers reads FFh; a write no
// unit takes is lost.

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace platform {

class IoPorts {
 public:
  using Reader = std::function<uint8_t()>;
  using Writer = std::function<void(uint8_t)>;
  using Tap = std::function<void(uint16_t port, uint8_t value)>;

  // The one unit that answers reads of `port` (a later registration replaces it).
  void on_read(uint16_t port, Reader reader) { readers_[port] = std::move(reader); }
  // Writes to `port` reach every unit registered for it, in the order they registered.
  void on_write(uint16_t port, Writer writer) { writers_[port].push_back(std::move(writer)); }

  uint8_t in(uint16_t port) const {
    const auto it = readers_.find(port);
    return it == readers_.end() ? 0xFF : it->second();
  }
  void out(uint16_t port, uint8_t value) {
    if (tap_) {
      tap_(port, value);
    }
    const auto it = writers_.find(port);
    if (it != writers_.end()) {
      for (const Writer& w : it->second) {
        w(value);
      }
    }
  }

  // Sees every write before the units do; tests record the port sequence with it.
  void set_write_tap(Tap tap) { tap_ = std::move(tap); }

 private:
  std::unordered_map<uint16_t, Reader> readers_;
  std::unordered_map<uint16_t, std::vector<Writer>> writers_;
  Tap tap_;
};

}  // namespace platform
