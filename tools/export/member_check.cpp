#include "tools/export/member_check.h"

#include "codepage/codepage.h"
#include "container/directory_reader.h"
#include "tools/export/digest.h"

namespace vxexport {
namespace {

// The member name's bytes as the directory holds them: the manifest writes each byte as its
// code-page character (a control byte, such as a line break, as its symbol). A name that is
// no such text is looked up as it is, and not found.
std::string name_bytes(const std::string& utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size();) {
    const auto cp = codepage::decode_utf8(utf8, i);
    const auto byte = cp ? codepage::byte_for_symbol(*cp) : std::nullopt;
    if (!byte) {
      return utf8;
    }
    bytes += static_cast<char>(*byte);
  }
  return bytes;
}

}  // namespace

std::vector<std::string> damaged_members(std::span<const uint8_t> container,
                                         const std::vector<ListedMember>& listed,
                                         const std::string& file) {
  std::vector<std::string> problems;
  const container::Directory directory = container::read_directory(container);
  for (const ListedMember& m : listed) {
    const std::string which = file + ": member " + m.name;
    const container::DirectoryEntry* entry = directory.find(name_bytes(m.name));
    if (entry == nullptr) {
      problems.push_back(which + " is no longer in the directory" +
                         (directory.terminated() ? "" : " (" + directory.problem + ")"));
      continue;
    }
    if (entry->offset != m.offset || entry->size != m.size) {
      problems.push_back(which + ": the directory places it at " + std::to_string(entry->offset) +
                         " (" + std::to_string(entry->size) + " bytes), the manifest at " +
                         std::to_string(m.offset) + " (" + std::to_string(m.size) + " bytes)");
      continue;
    }
    const auto bytes = container::member_bytes(container, *entry);
    if (!bytes) {
      problems.push_back(which + " runs past the file's end");
    } else if (sha256_hex(*bytes) != m.sha256) {
      problems.push_back(which + " is damaged (its bytes differ from the manifest's)");
    }
  }
  return problems;
}

}  // namespace vxexport
