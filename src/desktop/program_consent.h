#pragma once
// Whether a program of a program link may run: the user's word, asked before it starts.
// The `programs` setting says how: `ask` (the default) asks each time unless an answer was
// remembered for the issue, `never` runs none, `always` runs every one without asking.
// Answers remembered for an issue are kept in the user's state folder
// ($XDG_STATE_HOME/vellaxo/programs), one line per issue and program: the key (a hash of
// the issue's folder's real path, of its container's bytes and of the program's bytes, so
// that other files put at the same place, or another program in the place of the one
// answered for, are asked about again) and `always` or `never`.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/program_question.h"

namespace desktop {

enum class ProgramsSetting : uint8_t { kAsk, kNever, kAlways };
std::optional<ProgramsSetting> parse_programs_setting(std::string_view text);
std::string_view programs_setting_name(ProgramsSetting setting);

// What the folder is (see FolderKind): looks at most a few levels and a few hundred entries
// deep; what it does not look at counts as other files.
hosts::FolderKind classify_issue_folder(const std::filesystem::path& folder,
                                        const std::filesystem::path& container,
                                        const std::filesystem::path& home);

// The user's answer: run it or not, and whether to keep that answer for the issue.
struct ProgramAnswer {
  bool run = false;
  bool remember = false;
};

// How a question asked in the window ended.
struct ConsentOutcome {
  ProgramAnswer answer;  // Cancel when the window closed or a signal asked to quit
  bool quit = false;     // the window's closing was asked for meanwhile
};

// The issue a question is about: its folder, its container file, and the program: the
// descriptor it was checked through (its bytes join the key; -1: none).
struct ProgramIssue {
  std::filesystem::path folder;
  std::filesystem::path container;
  int program_fd = -1;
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

  // The issue's key: hashes of the folder's real path and of the container's bytes (the
  // shelf keeps the page last read by it).
  static std::string issue_key(const ProgramIssue& issue);
  // A kept answer's key: the issue's, and a hash of the program's bytes, so that an answer
  // covers only the program it was given for.
  static std::string answer_key(const ProgramIssue& issue);

 private:
  void load();

  ProgramsSetting setting_;
  std::optional<std::filesystem::path> state_file_;
  bool loaded_ = false;
  std::map<std::string, bool> remembered_;  // issue key -> run
};

}  // namespace desktop
