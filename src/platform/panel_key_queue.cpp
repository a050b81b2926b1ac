#include "platform/panel_key_queue.h"

namespace platform {

void PanelKeyQueue::push(PanelKey key) {
  if (count_ == kCapacity) {
    return;
  }
  keys_[(first_ + count_) % kCapacity] = key;
  ++count_;
}

std::optional<PanelKey> PanelKeyQueue::take() {
  if (count_ == 0) {
    return std::nullopt;
  }
  const PanelKey key = keys_[first_];
  first_ = (first_ + 1) % kCapacity;
  --count_;
  return key;
}

}  // namespace platform
