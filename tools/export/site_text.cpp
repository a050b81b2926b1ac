#include "site_text.h"

#include <cstdio>

#include "codepage/codepage.h"

namespace vxexport {

std::string utf8_from_bytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    codepage::append_utf8(out, codepage::kCodePage[static_cast<uint8_t>(c)]);
  }
  return out;
}

std::string percent_encoded(std::string_view bytes, bool keep_slash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char ch : bytes) {
    const auto c = static_cast<uint8_t>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || (keep_slash && c == '/')) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string html_escape(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string json_string(std::string_view utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (u < 0x20 || c == '<') {
      // '<' too, so that the index can stand inside a script element.
      char escaped[8];
      std::snprintf(escaped, sizeof(escaped), "\\u%04x", u);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string FileNames::stem_for(std::string_view member_name) {
  std::string stem;
  for (const char c : member_name) {
    if (stem.size() == 40) {
      break;
    }
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_') {
      stem += c;
    } else if (c >= 'A' && c <= 'Z') {
      stem += static_cast<char>(c - 'A' + 'a');
    } else {
      stem += '_';
    }
  }
  if (stem.empty()) {
    stem += '_';
  }
  std::string name = stem;
  for (int n = 2; !taken_.insert(name).second; ++n) {
    name = stem + "-" + std::to_string(n);
  }
  return name;
}

}  // namespace vxexport
