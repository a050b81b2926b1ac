#pragma once
// Whether a program of a program link may run: the user's word, asked before it starts.
// The `programs` setting says how: `ask` (the default) asks each time unless an answer was
// remembered for the issue, `never` runs none, `always` runs every one without asking.
// Answers remembered for an issue are kept in the user's state folder
// ($XDG_STATE_HOME/vellaxo/programs), one line per issue: the issue's key (a hash of its
// folder's real path and of its container's bytes, so that other files put at the same
// place are asked about again) and `always` or `never`.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace hosts {

enum class ProgramsSetting : uint8_t { kAsk, kNever, kAlways };
std::optional<ProgramsSetting> parse_programs_setting(std::string_view text);
std::string_view programs_setting_name(ProgramsSetting setting);

// What the question names.
struct ProgramQuestion {
  std::string program;  // the link's path as the issue writes it, in UTF-8
  std::string folder;   // the issue's folder, in UTF-8 (bytes that are none shown as '?')
  bool fenced = false;  // the program would run in the sandbox
};

// The user's answer: run it or not, and whether to keep that answer for the issue.
struct ProgramAnswer {
  bool run = false;
  bool remember = false;
};

// The issue a question is about: its folder and its container file.
struct ProgramIssue {
  std::filesystem::path folder;
  std::filesystem::path container;
};

class ProgramConsent {
 public:
  // `state_file`: where remembered answers live (none: they hold for this run only).
  ProgramConsent(ProgramsSetting setting, std::optional<std::filesystem::path> state_file);

  ProgramsSetting setting() const { return setting_; }
  // The answer without asking, when the setting or a remembered answer gives one.
  std::optional<bool> decided(const ProgramIssue& issue);
  // Keeps the answer for the issue when the user asked for that. False when the state file
  // could not be written (the answer then holds for this run only), with `error` set.
  bool note(const ProgramIssue& issue, const ProgramAnswer& answer, std::string* error);

  // The issue's key: hashes of its folder's real path and of its container's bytes.
  static std::string issue_key(const ProgramIssue& issue);

 private:
  void load();

  ProgramsSetting setting_;
  std::optional<std::filesystem::path> state_file_;
  bool loaded_ = false;
  std::map<std::string, bool> remembered_;  // issue key -> run
};

}  // namespace hosts
