#include "platform/panel_keys.h"

#include "platform/input_sink.h"
#include "platform/usb_keys.h"

namespace platform {

std::optional<PanelKey> panel_key_for_usage(int usage) {
  switch (usage) {
    case usb::kPageDown:
    case usb::kSpace:
      return PanelKey::kNextPage;
    case usb::kPageUp:
      return PanelKey::kPreviousPage;
    case usb::kBackspace:
      return PanelKey::kBack;
    case usb::kEscape:
      return PanelKey::kQuit;
    default:
      return std::nullopt;
  }
}

std::optional<PanelKey> panel_key_for_wheel(int notches) {
  if (notches > 0) {
    return PanelKey::kPreviousPage;
  }
  if (notches < 0) {
    return PanelKey::kNextPage;
  }
  return std::nullopt;
}

void hand_on_wheel(InputSink& input, int notches) {
  if (const auto key = panel_key_for_wheel(notches)) {
    input.panel_key(*key);
  }
}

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
