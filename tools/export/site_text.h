#pragma once
// Text for the site: the bytes (code page) to UTF-8, escaping for HTML and JSON,
// and file names made from member names.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace vxexport {

// Every byte as the character layout shows it (control bytes as their symbols), so
// names and titles from a container never carry control characters into a page.
std::string utf8_from_bytes(std::string_view bytes);

std::string html_escape(std::string_view utf8);
// For a URL: unreserved characters (and '/', when `keep_slash`) kept, every other byte as %XX.
std::string percent_encoded(std::string_view bytes, bool keep_slash = false);
// A JSON string literal, quotes included.
std::string json_string(std::string_view utf8);

// File-name stems from member names: lower-case letters, digits, '.', '-' and '_' kept,
// every other byte '_', at most 40 characters; a stem already given gets "-2", "-3", ...
class FileNames {
 public:
  std::string stem_for(std::string_view member_name);

 private:
  std::set<std::string> taken_;
};

}  // namespace vxexport
