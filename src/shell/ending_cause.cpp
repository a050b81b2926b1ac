#include "shell/ending_cause.h"

#include "container/directory_reader.h"
#include "os/regular_file.h"
#include "shell/messages.h"

namespace shell {

std::string container_damage(const std::filesystem::path& container) {
  constexpr uint64_t kLargestLookedAt = 64u << 20;
  std::string reason;
  const auto bytes = os::read_regular_file(container, kLargestLookedAt, &reason);
  if (!bytes) {
    return {};
  }
  const container::Directory directory = container::read_directory(*bytes);
  size_t cut = 0;
  for (const container::DirectoryEntry& entry : directory.entries) {
    cut += container::member_in_file(entry, bytes->size()) ? 0 : 1;
  }
  if (cut != 0) {
    return "container cut at byte " + std::to_string(bytes->size()) + ": " + std::to_string(cut) +
           " of its " + std::to_string(directory.entries.size()) + " members run past its end";
  }
  return directory.terminated() ? std::string() : directory.problem;
}

std::string cause_line(const Reader::Ending& ending, CauseFor who, const std::string& file,
                       const std::filesystem::path& container) {
  if (who == CauseFor::kReader && ending.message == container::kMsgGoodbye) {
    return {};
  }
  std::string what = ending.cause;
  if (what.empty()) {
    what = who == CauseFor::kReader ? "the reader's message above" : message_text(ending.message);
  }
  if (!container.empty() && what.find("container cut at byte") == std::string::npos) {
    if (const std::string damage = container_damage(container); !damage.empty()) {
      what += " (" + damage + ")";
    }
  }
  if (who == CauseFor::kTool && !ending.cause.empty()) {
    what += " (the reader ends with \"" + message_text(ending.message) + "\")";
  }
  return file.empty() ? what : file + ": " + what;
}

}  // namespace shell
