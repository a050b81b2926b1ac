#pragma once
// Display memory at segment A000h. In the planar modes (0Dh, 10h, 12h) it is four planes
// of 64 KB; a CPU byte write at an offset lands in every plane whose bit is set in the
// sequencer's map mask (index 2 of ports 3C4h/3C5h), as write mode 0 with the default
// bit mask does. In mode 13h the window is 64 KB of one byte per pixel and the mask is not
// consulted. Offsets are 16-bit, so no write can leave the 64 KB window.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

class VgaMemory {
 public:
  static constexpr uint32_t kPlaneSize = 0x10000;

  // Bumped by every change of display memory: lets the machine skip showing a frame that
  // is the same as the last one.
  uint32_t generation() const { return generation_; }

  // Every byte to zero. Only the 4 KB pages written since the last clear can hold other
  // bytes, and they are not zeroed here: their span is noted as still to be cleared, and
  // zeroed when something looks at it or writes into its middle. A picture's body, written
  // from the window's start on without a gap, moves the start of that span instead, so
  // that the bytes it overwrites are never cleared first.
  void clear() {
    ++generation_;
    for (size_t k = 0; k < kMemories; ++k) {
      if (dirty_[k] == 0) {
        continue;
      }
      const uint32_t first = static_cast<uint32_t>(std::countr_zero(dirty_[k])) << kPageBits;
      const uint32_t end = static_cast<uint32_t>(16 - std::countl_zero(dirty_[k])) << kPageBits;
      Span& stale = stale_[k];
      stale = stale.empty() ? Span{first, end}
                            : Span{std::min(stale.start, first), std::max(stale.end, end)};
      dirty_[k] = 0;
    }
  }
  void set_chunky(bool chunky) { chunky_mode_ = chunky; }
  bool chunky() const { return chunky_mode_; }

  uint8_t map_mask() const { return map_mask_; }
  void set_map_mask(uint8_t mask) { map_mask_ = mask & 0x0F; }

  // A CPU write of one byte at A000:offset.
  void write(uint16_t offset, uint8_t value) {
    ++generation_;
    const uint16_t page = static_cast<uint16_t>(1u << (offset >> kPageBits));
    if (chunky_mode_) {
      before_write(kChunky, offset, 1);
      dirty_[kChunky] |= page;
      chunky_[offset] = value;
      return;
    }
    const uint8_t m = map_mask_;
    for (size_t k = 0; k < 4; ++k) {
      if (m & (1u << k)) {
        before_write(k, offset, 1);
        planes_[k][offset] = value;
        dirty_[k] |= page;
      }
    }
  }

  // `count` CPU writes of `value` at offset, offset + 1, ... as a string store does; the
  // offset wraps at 64 KB. The same bytes as `count` calls of write(), in one pass per plane.
  void fill(uint16_t offset, uint8_t value, uint32_t count) {
    ++generation_;
    for_each_target([&](size_t k) {
      span_apply(offset, count, [&](uint16_t at, uint32_t n) {
        before_write(k, at, n);
        mark(k, at, n);
        std::memset(base(k) + at, value, n);
      });
    });
  }
  // `count` CPU writes of src[0..count) at offset, offset + 1, ..., wrapping at 64 KB.
  void copy(uint16_t offset, const uint8_t* src, uint32_t count) {
    ++generation_;
    for_each_target([&](size_t k) {
      uint32_t done = 0;
      span_apply(offset, count, [&](uint16_t at, uint32_t n) {
        before_write(k, at, n);
        mark(k, at, n);
        std::memcpy(base(k) + at, src + done, n);
        done += n;
      });
    });
  }

  // CPU writes that a writer stores itself, for writers of whole runs: a span of one
  // memory (the chunky window, or the one plane the map mask enables) from `start` on
  // without a gap, `end` moving on as the writer stores.
  struct DirectSpan {
    uint8_t* base = nullptr;  // the memory's first byte; nullptr: no span
    size_t memory = 0;
    uint32_t start = 0;
    uint32_t end = 0;
  };
  static constexpr size_t kMemories = 5;  // the four planes, then the chunky window
  static constexpr size_t kNoMemory = kMemories;

  // The one memory CPU writes land in now, or kNoMemory when they land in none or several.
  size_t single_memory() const { return memory_for_mask(map_mask_); }
  // The same with map mask `mask`, for a writer that has just set it.
  size_t memory_for_mask(uint8_t mask) const {
    return chunky_mode_ ? kChunky : kSinglePlane[mask & 0x0F];
  }

  // Opens a span at `offset` in the one memory CPU writes land in (base nullptr when they
  // land in none or several). The writer stores from `offset` on without a gap, not past
  // the window's end, moving `end`, and closes the span with close_span before anything
  // else reads or writes display memory. A span that ends where a store goes on may take
  // it: from there it stays at or before the start of what is still to be cleared (or
  // behind its end), as it began.
  DirectSpan open_span(uint16_t offset) {
    const size_t k = single_memory();
    if (k == kNoMemory) {
      return {};
    }
    // A run that starts inside what is still to be cleared, not at its start, would leave
    // stale bytes before it.
    const Span& stale = stale_[k];
    if (offset > stale.start && offset < stale.end) {
      settle(k);
    }
    return {base(k), k, offset, offset};
  }
  // What the span stored counts as written, a change of display memory; the span is closed.
  void close_span(DirectSpan& span) {
    if (span.end > span.start) {
      ++generation_;
      mark(span.memory, static_cast<uint16_t>(span.start), span.end - span.start);
      before_write(span.memory, span.start, span.end - span.start);
    }
    span = {};
  }

  // What the memory holds; what a clear left to be zeroed is zeroed first.
  uint8_t plane(int k, uint16_t offset) const { return plane_bytes(k)[offset]; }
  uint8_t chunky_byte(uint16_t offset) const { return chunky_bytes()[offset]; }
  const std::array<uint8_t, kPlaneSize>& plane_bytes(int k) const {
    settle(static_cast<size_t>(k));
    return planes_[static_cast<size_t>(k)];
  }
  const std::array<uint8_t, kPlaneSize>& chunky_bytes() const {
    settle(kChunky);
    return chunky_;
  }

 private:
  static constexpr size_t kChunky = 4;
  // The plane a map mask selects when it selects exactly one, else kNoMemory.
  static constexpr std::array<uint8_t, 16> kSinglePlane = [] {
    std::array<uint8_t, 16> planes{};
    for (unsigned mask = 0; mask < planes.size(); ++mask) {
      planes[mask] =
          static_cast<uint8_t>(std::has_single_bit(mask) ? std::countr_zero(mask) : kNoMemory);
    }
    return planes;
  }();
  static constexpr uint32_t kPageBits = 12;
  static constexpr uint32_t kPageSize = 1u << kPageBits;

  // Bytes [start, end) of one memory; empty when end <= start.
  struct Span {
    uint32_t start = 0;
    uint32_t end = 0;
    bool empty() const { return end <= start; }
  };

  uint8_t* base(size_t k) const { return k == kChunky ? chunky_.data() : planes_[k].data(); }
  // Zeroes what a clear left in memory k.
  void settle(size_t k) const {
    Span& stale = stale_[k];
    if (!stale.empty()) {
      std::memset(base(k) + stale.start, 0, stale.end - stale.start);
      stale = {};
    }
  }
  // Before bytes [at, at + n) of memory k are written: a write that reaches the start of
  // what is still to be cleared, from there or before, moves that start behind it; one
  // that starts inside has the rest zeroed first.
  void before_write(size_t k, uint32_t at, uint32_t n) {
    Span& stale = stale_[k];
    if (at + n <= stale.start || at >= stale.end) {
      return;
    }
    if (at <= stale.start) {
      stale.start = at + n;
      if (stale.empty()) {
        stale = {};
      }
      return;
    }
    settle(k);
  }
  // Notes the pages of [offset, offset + count) as written; count > 0, and the range ends
  // at the window's end at the latest.
  void mark(size_t k, uint16_t offset, uint32_t count) {
    const uint32_t first = offset >> kPageBits;
    const uint32_t last = (offset + count - 1) >> kPageBits;
    dirty_[k] |= static_cast<uint16_t>(((2u << last) - 1) & ~((1u << first) - 1));
  }
  // Calls f(k) for the chunky window or for every plane the map mask enables.
  template <typename F>
  void for_each_target(F&& f) {
    if (chunky_mode_) {
      f(kChunky);
      return;
    }
    for (size_t k = 0; k < 4; ++k) {
      if (map_mask_ & (1u << k)) {
        f(k);
      }
    }
  }
  // Splits `count` bytes from `offset` into pieces that do not cross the 64 KB wrap (a count
  // above 64 KB writes the window over again, as the CPU would).
  template <typename F>
  static void span_apply(uint16_t offset, uint32_t count, F&& f) {
    uint32_t at = offset;
    while (count > 0) {
      const uint32_t n = count < kPlaneSize - at ? count : kPlaneSize - at;
      f(static_cast<uint16_t>(at), n);
      count -= n;
      at = (at + n) & (kPlaneSize - 1);
    }
  }

  // Mutable: looking at the memory zeroes what a clear left (settle), which changes
  // nothing the memory says.
  mutable std::array<std::array<uint8_t, kPlaneSize>, 4> planes_{};
  mutable std::array<uint8_t, kPlaneSize> chunky_{};
  mutable std::array<Span, kMemories> stale_{};  // left by clear() to be zeroed
  uint8_t map_mask_ = 0x0F;
  bool chunky_mode_ = false;
  uint32_t generation_ = 0;
  std::array<uint16_t, kMemories> dirty_{};  // bit n: page n written since the last clear
};

}  // namespace platform
