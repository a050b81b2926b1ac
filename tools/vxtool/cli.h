#pragma once
// What every verb shares: its arguments split into positional ones and options, numbers
// checked against their range, usage errors (status 2) and file errors that name the file
// and the reason.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/files/input_file.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {

inline constexpr int kStatusFailure = 1;
inline constexpr int kStatusUsage = 2;

// A verb's arguments: positional ones in order, options with a value, flags.
struct ParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;
  std::map<std::string, std::vector<std::string>> lists;  // repeatable options, in order
  std::set<std::string> flags;

  bool has(const std::string& option) const { return values.count(option) != 0; }
  std::string value(const std::string& option, const std::string& fallback = "") const;
};

// Splits `args`: `valued` options take the next argument, `flags` none. An unknown option,
// an option without its value or one given twice is an error (nothing returned, `error`
// set). "-" alone and anything after "--" are positional.
std::optional<ParsedArgs> parse_args(const Args& args,
                                     std::initializer_list<std::string_view> valued,
                                     std::initializer_list<std::string_view> flags,
                                     std::string* error);
// The same, with `repeatable` options, which take a value each time they are given.
std::optional<ParsedArgs> parse_args(const Args& args,
                                     std::initializer_list<std::string_view> valued,
                                     std::initializer_list<std::string_view> repeatable,
                                     std::initializer_list<std::string_view> flags,
                                     std::string* error);

// A whole decimal number from lo to hi; anything else (empty, a sign where none belongs,
// trailing characters, out of range) is an error naming the option and its range.
std::optional<long> parse_number(const std::string& option, const std::string& text, long lo,
                                 long hi, std::string* error);

// Prints "vxtool VERB: MESSAGE", the verb's usage line and where to find help; returns 2.
int usage_error(std::string_view verb, const std::string& message);

// Says "vxtool VERB: MESSAGE" on standard error ("vxtool: MESSAGE" when `verb` is empty): how
// every verb reports an error or a warning.
void report(std::string_view verb, const std::string& message);

// report(); returns 1.
int failure(std::string_view verb, const std::string& message);

}  // namespace vxtool
