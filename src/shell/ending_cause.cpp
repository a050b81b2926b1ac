#include "shell/ending_cause.h"

#include "container/directory_reader.h"
#include "os/regular_file.h"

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

std::string ending_cause(const Reader::Ending& ending, const std::filesystem::path& container) {
  if (ending.message == container::kMsgGoodbye) {
    return {};
  }
  std::string what = ending.cause.empty() ? "the reader's message above" : ending.cause;
  if (what.find("container cut at byte") == std::string::npos) {
    if (const std::string damage = container_damage(container); !damage.empty()) {
      what += " (" + damage + ")";
    }
  }
  return container.string() + ": " + what;
}

}  // namespace shell
