// The container verbs: list, extract, extract-all, verify (pack is in verb_pack.cpp). The directory
// is read by the host-side reader over the file's bytes, not by the engine's lookup: the engine
// ends the program on a bad directory, the tool reports what is wrong and carries on.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "container/container_writer.h"
#include "container/directory_reader.h"
#include "tools/files/output_file.h"
#include "tools/files/output_folder.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/printable.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {
namespace {

namespace fs = std::filesystem;
using container::Directory;
using container::member_in_file;
using Entry = container::DirectoryEntry;

bool write_file(const fs::path& path, const uint8_t* data, size_t size,
                const toolfiles::OutputFolder* folder = nullptr) {
  std::string error;
  if (!toolfiles::write_output_file(path, std::span<const uint8_t>(data, size), &error)) {
    report("", folder ? folder->as_in_target(error) : error);
    return false;
  }
  return true;
}

// Reads and parses; on a directory the reader cannot walk, prints the problems.
std::optional<std::pair<std::vector<uint8_t>, Directory>> load(const std::string& path) {
  std::string error;
  auto bytes = toolfiles::read_input_file(path, &error);
  if (!bytes) {
    report("", error);
    return std::nullopt;
  }
  Directory d = container::read_directory(*bytes);
  if (!d.terminated()) {
    report("", path + ": " + d.problem);
    return std::nullopt;
  }
  return std::make_pair(std::move(*bytes), std::move(d));
}

}  // namespace

int verb_list(const Args& args) {
  if (args.size() != 1) {
    return usage_error("list", "give one container");
  }
  const auto loaded = load(args[0]);
  if (!loaded) {
    return 1;
  }
  for (const Entry& e : loaded->second.entries) {
    std::printf("%s %u %u\n", printable(e.name).c_str(), e.size, e.offset);
  }
  return 0;
}

int verb_extract(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o"}, {}, &error);
  if (!parsed) {
    return usage_error("extract", error);
  }
  std::string out = parsed->value("-o");
  const std::vector<std::string>& positional = parsed->positional;
  if (positional.size() != 2) {
    return usage_error("extract", "give a container and a member name");
  }
  const auto loaded = load(positional[0]);
  if (!loaded) {
    return 1;
  }
  const auto& [bytes, dir] = *loaded;
  const std::string& name = positional[1];
  // The first entry of that name, as the reader finds it; names compare exactly.
  for (const Entry& e : dir.entries) {
    if (e.name != name) {
      continue;
    }
    if (!member_in_file(e, bytes.size())) {
      return failure(
          "", positional[0] + ": member " + printable(name) + " runs past the end of the file");
    }
    if (out.empty()) {
      if (container::check_member_name(name)) {
        return failure("", "member name " + printable(name) + " is no file name; use -o FILE");
      }
      out = name;
    }
    return write_file(out, bytes.data() + e.offset, e.size) ? 0 : 1;
  }
  return failure("", positional[0] + ": no member named " + printable(name));
}

int verb_extract_all(const Args& args) {
  if (args.size() != 2) {
    return usage_error("extract-all", "give a container and a folder");
  }
  const auto loaded = load(args[0]);
  if (!loaded) {
    return 1;
  }
  const auto& [bytes, dir] = *loaded;
  toolfiles::OutputFolder folder(args[1]);
  std::string error;
  if (!folder.open(&error)) {
    return failure("", error);
  }
  // Only names the reader could find as DOS file names are written: a name with a path,
  // a drive, a control byte or anything else `verify` rejects is refused. Every file is
  // new or replaces what stood at its name (a link is replaced, never written through).
  // The files reach DIR together, once all are written; a failed write leaves DIR as it was.
  int status = 0;
  bool written = true;
  std::set<std::string> seen;
  for (const Entry& e : dir.entries) {
    const std::string shown = printable(e.name);
    if (!seen.insert(e.name).second) {
      report("", "skipping a second member " + shown + " (the reader finds the first)");
      status = 1;
      continue;
    }
    if (const auto why = container::check_member_name(e.name)) {
      report("", "skipping member " + shown + ": bad name: " + *why);
      status = 1;
      continue;
    }
    if (!member_in_file(e, bytes.size())) {
      report("", "skipping member " + shown + ": it runs past the end of the file");
      status = 1;
      continue;
    }
    if (!write_file(folder.path() / e.name, bytes.data() + e.offset, e.size, &folder)) {
      written = false;
      break;
    }
  }
  if (!written || !folder.commit(&error)) {
    if (written) {
      report("", error);
    }
    return 1;
  }
  return status;
}

int verb_verify(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {}, {"--deep"}, &error);
  if (!parsed || parsed->positional.size() != 1) {
    return usage_error("verify", parsed ? "give one container" : error);
  }
  if (parsed->flags.count("--deep")) {
    return verb_check(parsed->positional);
  }
  return verify_container(parsed->positional[0], true);
}

int verify_container(const std::string& path, bool print_ok) {
  std::string error;
  const auto bytes = toolfiles::read_input_file(path, &error);
  if (!bytes) {
    return failure("", error);
  }
  const Directory d = container::read_directory(*bytes);
  std::vector<std::string> problems;
  if (!d.terminated()) {
    problems.push_back(d.problem);
  }
  std::set<std::string> seen;
  for (size_t i = 0; i < d.entries.size(); ++i) {
    const Entry& e = d.entries[i];
    const std::string where = "entry " + std::to_string(i) + " (" + printable(e.name) + ")";
    if (auto why = container::check_member_name(e.name)) {
      problems.push_back(where + ": bad name: " + *why);
    }
    if (!seen.insert(e.name).second) {
      problems.push_back(where + ": the name occurs earlier; the reader never finds this one");
    }
    if (e.offset > bytes->size()) {
      problems.push_back(where + ": offset " + std::to_string(e.offset) +
                         " lies past the end of the file (" + std::to_string(bytes->size()) +
                         " bytes)");
    } else if (!member_in_file(e, bytes->size())) {
      problems.push_back(where + ": " + std::to_string(e.size) + " bytes from offset " +
                         std::to_string(e.offset) + " run past the end of the file (" +
                         std::to_string(bytes->size()) + " bytes)");
    }
  }
  if (!problems.empty()) {
    for (const std::string& p : problems) {
      std::printf("%s: %s\n", path.c_str(), p.c_str());
    }
    return 1;
  }
  if (print_ok) {
    std::printf("ok %zu members\n", d.entries.size());
  }
  return 0;
}

}  // namespace vxtool
