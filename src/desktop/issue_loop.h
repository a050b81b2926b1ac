#pragma once
// The desktop reader's run once its command line is read: the settings loaded, the issue
// found (or chosen on the shelf when nobody could read why there is none), one issue after
// another on the same window as long as the shelf names the next, and the settings saved at
// the end. --setup asks the first issue's questions again.

#include "desktop/command_line.h"
#include "desktop/settings_place.h"

namespace desktop {

// The status the reader ends with.
int read_issues(const desktop::CommandLine& cl, const desktop::SettingsPlace& place);

}  // namespace desktop
