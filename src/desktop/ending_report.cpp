#include "desktop/ending_report.h"

#include "codepage/codepage.h"
#include "config/config.h"
#include "shell/ending_cause.h"

namespace desktop {

std::string ending_line(const std::optional<shell::Reader::Ending>& ending, int status,
                        const std::filesystem::path& container,
                        const std::filesystem::path& folder) {
  std::string line;
  if (ending) {
    line = shell::ending_cause(*ending, container);
  } else if (status == 0) {
    // "File create error.": the setup's answers cannot be kept.
    line = (folder / config::kConfigFile).string() + ": cannot be created or written";
  }
  if (line.empty()) {
    return line;
  }
  return "vellaxo: " + codepage::without_controls(line) + "\n";
}

}  // namespace desktop
