#include "desktop/user_language.h"

#include <cstdlib>

namespace desktop {

bool locale_is_hungarian(std::string_view lc_all, std::string_view lc_messages,
                         std::string_view lang) {
  const std::string_view locale = !lc_all.empty()        ? lc_all
                                  : !lc_messages.empty() ? lc_messages
                                                         : lang;
  return locale.starts_with("hu");
}

bool user_reads_hungarian() {
  const auto value = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string_view(v != nullptr ? v : "");
  };
  return locale_is_hungarian(value("LC_ALL"), value("LC_MESSAGES"), value("LANG"));
}

}  // namespace desktop
