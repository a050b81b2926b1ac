#include "hosts/program_consent.h"

#include <cstdio>

#include "os/new_file.h"
#include "os/regular_file.h"

namespace hosts {
namespace {

// A file of remembered answers is a line per issue; far more than anyone answers.
constexpr uint64_t kMaxAnswersBytes = 1024 * 1024;
constexpr char kAlways[] = "always";
constexpr char kNever[] = "never";

// FNV-1a, 64 bits.
uint64_t hash_bytes(const uint8_t* bytes, size_t n, uint64_t hash = 0xCBF29CE484222325u) {
  for (size_t i = 0; i < n; ++i) {
    hash = (hash ^ bytes[i]) * 0x100000001B3u;
  }
  return hash;
}

std::string hex(uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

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
  const std::vector<uint8_t> none;
  const std::vector<uint8_t>& bytes = container ? *container : none;
  return hex(hash_bytes(reinterpret_cast<const uint8_t*>(folder.data()), folder.size())) +
         hex(hash_bytes(bytes.data(), bytes.size()));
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
  const auto it = remembered_.find(issue_key(issue));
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
  remembered_[issue_key(issue)] = answer.run;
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

}  // namespace hosts
