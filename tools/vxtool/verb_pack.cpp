// The pack verb: a container built from member files.

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "container/container_writer.h"
#include "container/directory_format.h"
#include "tools/files/output_file.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {

namespace fs = std::filesystem;

int verb_pack(const Args& args) {
  if (args.size() < 2) {
    return usage_error("pack", "give the output and at least one member");
  }
  const fs::path out = args[0];
  std::vector<container::MemberData> members;
  std::set<std::string> names;
  uint64_t total = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const size_t eq = arg.find('=');
    const std::string name =
        eq == std::string::npos ? fs::path(arg).filename().string() : arg.substr(0, eq);
    const std::string file = eq == std::string::npos ? arg : arg.substr(eq + 1);
    if (auto why = container::check_member_name(name)) {
      return failure("", "bad member name '" + printable(name) + "': " + *why);
    }
    if (!names.insert(name).second) {
      return failure("", "member name " + printable(name) + " given twice");
    }
    std::string error;
    auto bytes = toolfiles::read_input_file(file, &error);
    if (!bytes) {
      return failure("", error);
    }
    total += bytes->size() + name.size() + 1 + container::kEntryNumberBytes;
    members.push_back({name, std::move(*bytes)});
  }
  // Offsets are 32-bit file offsets.
  if (total + 64 > UINT32_MAX) {
    return failure("", "the container would exceed 4 GB");
  }
  const std::vector<uint8_t> bytes = container::build_container(members);
  std::string error;
  if (!toolfiles::write_output_file(out, bytes, &error)) {
    return failure("", error);
  }
  return 0;
}

}  // namespace vxtool
