#include "container/container_writer.h"

#include "container/directory_format.h"
#include "os/new_file.h"

namespace container {

std::optional<std::string> check_member_name(const std::string& name) {
  if (name.empty() || name.size() > 12) {
    return "a member name has 1 to 12 characters";
  }
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) {
    return "the name before the dot has 1 to 8 characters";
  }
  if (dot != std::string::npos && (ext.empty() || ext.size() > 3)) {
    return "the extension has 1 to 3 characters";
  }
  for (char ch : base + ext) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || (c >= 'a' && c <= 'z') ||
        std::string("\"*+,./:;<=>?[\\]|").find(static_cast<char>(c)) != std::string::npos) {
      return "names use upper-case letters, digits and the characters DOS allows";
    }
  }
  return std::nullopt;
}

std::vector<uint8_t> build_container(const std::vector<MemberData>& members, uint16_t stub_bytes) {
  if (stub_bytes < 28) {
    stub_bytes = 28;
  }
  std::vector<uint8_t> out(stub_bytes, 0);
  out[0] = 'M';
  out[1] = 'Z';
  // Bytes in the last page (L) and number of pages (P): the image ends at stub_bytes.
  const uint16_t last = stub_bytes % 512;
  const uint16_t pages = static_cast<uint16_t>((stub_bytes + 511) / 512);
  out[2] = static_cast<uint8_t>(last);
  out[3] = static_cast<uint8_t>(last >> 8);
  out[4] = static_cast<uint8_t>(pages);
  out[5] = static_cast<uint8_t>(pages >> 8);
  out[8] = 2;  // header size in paragraphs
  size_t dir_size = 1;
  for (const MemberData& m : members) {
    dir_size += m.name.size() + 1 + kEntryNumberBytes;
  }
  uint32_t offset = static_cast<uint32_t>(out.size() + dir_size);
  for (const MemberData& m : members) {
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.push_back(0);
    const uint32_t size = static_cast<uint32_t>(m.bytes.size());
    for (int k = 0; k < 4; ++k) {
      out.push_back(static_cast<uint8_t>(size >> (8 * k)));
    }
    for (int k = 0; k < 4; ++k) {
      out.push_back(static_cast<uint8_t>(offset >> (8 * k)));
    }
    offset += size;
  }
  out.push_back(0);
  for (const MemberData& m : members) {
    out.insert(out.end(), m.bytes.begin(), m.bytes.end());
  }
  return out;
}

bool write_container(const std::filesystem::path& path, const std::vector<MemberData>& members,
                     std::string* error) {
  const std::vector<uint8_t> bytes = build_container(members);
  if (os::replace_file(path, bytes) != 0) {
    if (error) {
      *error = "cannot write " + path.string();
    }
    return false;
  }
  return true;
}

}  // namespace container
