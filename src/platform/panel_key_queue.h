#pragma once
// The panel keys waiting for the reader: a host key or wheel turn that stands for one of the
// panel's buttons (the hosts map their keys in hosts/panel_keys.h). The reader's input takes
// one at a time and plays it as a press and a release of that button (input/), so that a
// disabled button ignores it as it ignores the pointer.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

enum class PanelKey : uint8_t { kPreviousPage, kNextPage, kBack, kQuit };

// Oldest first. A key that finds the queue full is dropped, so that a long spin of the
// wheel turns a few pages, not dozens.
class PanelKeyQueue {
 public:
  static constexpr size_t kCapacity = 4;

  void push(PanelKey key);
  std::optional<PanelKey> take();
  void clear() { count_ = 0; }
  bool empty() const { return count_ == 0; }

 private:
  std::array<PanelKey, kCapacity> keys_{};
  size_t first_ = 0;
  size_t count_ = 0;
};

}  // namespace platform
