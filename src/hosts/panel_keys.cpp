#include "hosts/panel_keys.h"

#include "hosts/usb_keys.h"
#include "platform/input_sink.h"

namespace hosts {

std::optional<platform::PanelKey> panel_key_for_usage(int usage) {
  switch (usage) {
    case usb::kPageDown:
    case usb::kSpace:
      return platform::PanelKey::kNextPage;
    case usb::kPageUp:
      return platform::PanelKey::kPreviousPage;
    case usb::kBackspace:
      return platform::PanelKey::kBack;
    case usb::kEscape:
      return platform::PanelKey::kQuit;
    default:
      return std::nullopt;
  }
}

std::optional<platform::PanelKey> panel_key_for_wheel(int notches) {
  if (notches > 0) {
    return platform::PanelKey::kPreviousPage;
  }
  if (notches < 0) {
    return platform::PanelKey::kNextPage;
  }
  return std::nullopt;
}

void hand_on_wheel(platform::InputSink& input, int notches) {
  if (const auto key = panel_key_for_wheel(notches)) {
    input.panel_key(*key);
  }
}

}  // namespace hosts
