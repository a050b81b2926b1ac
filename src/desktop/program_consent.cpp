#include "desktop/program_consent.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "desktop/key_hash.h"
#include "os/new_file.h"
#include "os/regular_file.h"

namespace desktop {
namespace {

// A file of remembered answers is a line per issue; far more than anyone answers.
constexpr uint64_t kMaxAnswersBytes = 1024 * 1024;
constexpr char kAlways[] = "always";
constexpr char kNever[] = "never";

}  // namespace

std::optional<ProgramsSetting> parse_programs_setting(std::string_view text) {
  if (text == "ask") {
    return ProgramsSetting::kAsk;
  }
  if (text == kNever) {
    return ProgramsSetting::kNever;
  }
  if (text == kAlways) {
    return ProgramsSetting::kAlways;
  }
  return std::nullopt;
}

std::string_view programs_setting_name(ProgramsSetting setting) {
  switch (setting) {
    case ProgramsSetting::kNever:
      return kNever;
    case ProgramsSetting::kAlways:
      return kAlways;
    case ProgramsSetting::kAsk:
      break;
  }
  return "ask";
}

ProgramConsent::ProgramConsent(ProgramsSetting setting,
                               std::optional<std::filesystem::path> state_file)
    : setting_(setting), state_file_(std::move(state_file)) {}

std::string ProgramConsent::issue_key(const ProgramIssue& issue) {
  std::error_code ec;
  const std::string folder = std::filesystem::weakly_canonical(issue.folder, ec).string();
  std::string reason;
  const auto container = os::read_regular_file(issue.container, os::kMaxInputFileBytes, &reason);
  KeyHash bytes;
  if (container) {
    bytes.add(*container);
  }
  return key_hash(folder) + bytes.hex();
}

std::string ProgramConsent::answer_key(const ProgramIssue& issue) {
  // The program's bytes, read through its descriptor from the start (not its offset).
  KeyHash program;
  if (issue.program_fd >= 0) {
    std::vector<uint8_t> buffer(1 << 16);
    off_t at = 0;
    for (;;) {
      const ssize_t n = ::pread(issue.program_fd, buffer.data(), buffer.size(), at);
      if (n <= 0) {
        break;
      }
      program.add(std::span(buffer.data(), static_cast<size_t>(n)));
      at += n;
    }
  }
  return issue_key(issue) + program.hex();
}

namespace {

// Short DOS names in capitals ("HELLO", "GAME.DAT", "README.TXT"): the kind of file an issue
// ships, never a user's document, key or hidden folder.
bool dos_style_name(const std::string& name) {
  const size_t dot = name.find('.');
  const std::string base = name.substr(0, dot);
  const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos) {
    return false;
  }
  for (const char c : base + ext) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '#' ||
          c == '$' || c == '!')) {
      return false;
    }
  }
  return true;
}

bool same_name_any_case(std::string a, std::string b) {
  for (std::string* s : {&a, &b}) {
    for (char& c : *s) {
      c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    }
  }
  return a == b;
}

}  // namespace

hosts::FolderKind classify_issue_folder(const std::filesystem::path& folder,
                                        const std::filesystem::path& container,
                                        const std::filesystem::path& home) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(folder, ec);
  if (!home.empty()) {
    const fs::path real_home = fs::weakly_canonical(home, ec);
    const fs::path up = real_home.lexically_relative(real);
    if (!up.empty() && up.begin()->string() != "..") {
      return hosts::FolderKind::kHome;  // the home folder, or a folder that holds it
    }
  }
  constexpr size_t kMostEntries = 512;
  constexpr int kMostDepth = 3;
  size_t seen = 0;
  const std::string container_name = container.filename().string();
  for (auto it = fs::recursive_directory_iterator(real, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (++seen > kMostEntries || it.depth() >= kMostDepth) {
      return hosts::FolderKind::kOtherFiles;
    }
    const std::string name = it->path().filename().string();
    const fs::file_status st = it->symlink_status(ec);
    if (fs::is_directory(st)) {
      if (!dos_style_name(name)) {
        return hosts::FolderKind::kOtherFiles;
      }
      continue;
    }
    const bool top = it.depth() == 0;
    const bool own = (top && (name == container_name || same_name_any_case(name, "Vx.Cfg"))) ||
                     dos_style_name(name);
    if (!fs::is_regular_file(st) || !own) {
      return hosts::FolderKind::kOtherFiles;
    }
  }
  return ec ? hosts::FolderKind::kOtherFiles : hosts::FolderKind::kIssueOnly;
}

void ProgramConsent::load() {
  if (loaded_) {
    return;
  }
  loaded_ = true;
  if (!state_file_) {
    return;
  }
  std::string reason;
  const auto bytes = os::read_regular_file(*state_file_, kMaxAnswersBytes, &reason);
  if (!bytes) {
    return;
  }
  std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    const size_t space = line.find(' ');
    if (space == std::string_view::npos) {
      continue;
    }
    const std::string_view answer = line.substr(space + 1);
    if (answer == kAlways || answer == kNever) {
      remembered_[std::string(line.substr(0, space))] = answer == kAlways;
    }
  }
}

std::optional<bool> ProgramConsent::decided(const ProgramIssue& issue) {
  switch (setting_) {
    case ProgramsSetting::kNever:
      return false;
    case ProgramsSetting::kAlways:
      return true;
    case ProgramsSetting::kAsk:
      break;
  }
  load();
  const auto it = remembered_.find(answer_key(issue));
  if (it == remembered_.end()) {
    return std::nullopt;
  }
  return it->second;
}

bool ProgramConsent::note(const ProgramIssue& issue, const ProgramAnswer& answer,
                          std::string* error) {
  if (!answer.remember) {
    return true;
  }
  load();
  remembered_[answer_key(issue)] = answer.run;
  if (!state_file_) {
    return true;
  }
  std::string text =
      "# Programs of issues: the issue's key, then always or never (see vellaxo(1)).\n";
  for (const auto& [key, run] : remembered_) {
    text += key + " " + (run ? kAlways : kNever) + "\n";
  }
  return os::write_file_atomically(*state_file_, text, error);
}

}  // namespace desktop
