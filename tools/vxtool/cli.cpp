#include "tools/vxtool/cli.h"

#include <cstdio>

namespace vxtool {

std::string ParsedArgs::value(const std::string& option, const std::string& fallback) const {
  const auto it = values.find(option);
  return it == values.end() ? fallback : it->second;
}

std::optional<ParsedArgs> parse_args(const Args& args,
                                     std::initializer_list<std::string_view> valued,
                                     std::initializer_list<std::string_view> flags,
                                     std::string* error) {
  return parse_args(args, valued, {}, flags, error);
}

std::optional<ParsedArgs> parse_args(const Args& args,
                                     std::initializer_list<std::string_view> valued,
                                     std::initializer_list<std::string_view> repeatable,
                                     std::initializer_list<std::string_view> flags,
                                     std::string* error) {
  const auto listed = [](std::initializer_list<std::string_view> list, const std::string& a) {
    for (std::string_view s : list) {
      if (s == a) {
        return true;
      }
    }
    return false;
  };
  ParsedArgs parsed;
  bool options_end = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (options_end || a.size() < 2 || a[0] != '-') {
      parsed.positional.push_back(a);
    } else if (a == "--") {
      options_end = true;
    } else if (listed(valued, a) || listed(repeatable, a)) {
      if (i + 1 >= args.size()) {
        *error = "option " + a + " needs a value";
        return std::nullopt;
      }
      if (listed(repeatable, a)) {
        parsed.lists[a].push_back(args[++i]);
      } else if (!parsed.values.emplace(a, args[++i]).second) {
        *error = "option " + a + " is given twice";
        return std::nullopt;
      }
    } else if (listed(flags, a)) {
      parsed.flags.insert(a);
    } else {
      *error = "unknown option " + a;
      return std::nullopt;
    }
  }
  return parsed;
}

std::optional<long> parse_number(const std::string& option, const std::string& text, long lo,
                                 long hi, std::string* error) {
  long value = 0;
  bool ok = !text.empty() && text.size() <= 9;
  for (size_t i = 0; ok && i < text.size(); ++i) {
    if (text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + (text[i] - '0');
    } else if (!(i == 0 && text[i] == '-' && text.size() > 1)) {
      ok = false;
    }
  }
  if (ok && text[0] == '-') {
    value = -value;
  }
  if (!ok || value < lo || value > hi) {
    *error = option + " takes a whole number from " + std::to_string(lo) + " to " +
             std::to_string(hi) + ", not '" + text + "'";
    return std::nullopt;
  }
  return value;
}

int usage_error(std::string_view verb, const std::string& message) {
  const std::string v(verb);
  std::fprintf(stderr, "vxtool %s: %s\nusage: vxtool %s\n(vxtool help %s says more)\n", v.c_str(),
               message.c_str(), verb_usage(verb), v.c_str());
  return kStatusUsage;
}

void report(std::string_view verb, const std::string& message) {
  std::string line = "vxtool";
  if (!verb.empty()) {
    line += ' ';
    line += verb;
  }
  line += ": " + message + "\n";
  std::fputs(line.c_str(), stderr);
}

int failure(std::string_view verb, const std::string& message) {
  report(verb, message);
  return kStatusFailure;
}

}  // namespace vxtool
