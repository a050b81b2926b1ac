#pragma once
// The I/O port space. Each unit registers the ports it owns (the VGA its registers, the
// timer its counters, the sound card its converters, its DSP and the speaker gate at 61h);
// the machine's IN and OUT go through here. A port no unit answers reads FFh; a write no
// unit takes is lost.

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

namespace platform {

class IoPorts {
 public:
  using Reader = std::function<uint8_t()>;
  using Writer = std::function<void(uint8_t)>;
  using Tap = std::function<void(uint16_t port, uint8_t value)>;

  // The one unit that answers reads of `port` (a later registration replaces it).
  void on_read(uint16_t port, Reader reader) {
    if (read_slot_[port] == 0) {
      read_slot_[port] = new_slot(readers_);
    }
    readers_[read_slot_[port] - 1u] = std::move(reader);
  }
  // Writes to `port` reach every unit registered for it, in the order they registered.
  void on_write(uint16_t port, Writer writer) {
    if (write_slot_[port] == 0) {
      write_slot_[port] = new_slot(writers_);
    }
    writers_[write_slot_[port] - 1u].push_back(std::move(writer));
  }

  uint8_t in(uint16_t port) const {
    const uint8_t slot = read_slot_[port];
    return slot == 0 ? 0xFF : readers_[slot - 1u]();
  }
  void out(uint16_t port, uint8_t value) {
    if (tap_) {
      tap_(port, value);
    }
    if (const uint8_t slot = write_slot_[port]; slot != 0) {
      for (const Writer& w : writers_[slot - 1u]) {
        w(value);
      }
    }
  }

  // Sees every write before the units do; tests record the port sequence with it.
  void set_write_tap(Tap tap) { tap_ = std::move(tap); }

  // Whether a write to `port` runs anything but the machine's own wiring: a tap, or a unit
  // registered for it.
  bool watched(uint16_t port) const { return tap_ || write_slot_[port] != 0; }

 private:
  // A new entry at the end of `units`; returns its slot (its index + 1).
  template <typename T>
  static uint8_t new_slot(std::vector<T>& units) {
    if (units.size() >= 0xFF) {
      throw std::length_error("more than 255 I/O ports registered");
    }
    units.emplace_back();
    return static_cast<uint8_t>(units.size());
  }

  // Each port's slot in readers_ and writers_ (0: no unit): OUT runs for every row of a
  // planar picture and IN for every retrace poll, so the look-up is one table read.
  std::array<uint8_t, 0x10000> read_slot_{};
  std::array<uint8_t, 0x10000> write_slot_{};
  std::vector<Reader> readers_;
  std::vector<std::vector<Writer>> writers_;
  Tap tap_;
};

}  // namespace platform
