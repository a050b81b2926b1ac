#pragma once
// The language the user reads, as the locale names it (LC_ALL, else LC_MESSAGES, else
// LANG, the first one set): Hungarian when it starts with "hu", English otherwise.

#include <string_view>

namespace desktop {

bool locale_is_hungarian(std::string_view lc_all, std::string_view lc_messages,
                         std::string_view lang);
// The same for this process's environment.
bool user_reads_hungarian();

}  // namespace desktop
