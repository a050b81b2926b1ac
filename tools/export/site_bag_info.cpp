#include "tools/export/site_bag_info.h"

#include "codepage/codepage.h"
#include "platform/dos/dos_names.h"

namespace vxexport {
namespace {

bool blank(char c) {
  return c == ' ' || c == '\t';
}

bool utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    if (!codepage::decode_utf8(text, i)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Labels compare as DOS names do: the letters A-Z without regard to case, all else exactly.
bool same_label(std::string_view a, std::string_view b) {
  return platform::same_dos_name(a, b);
}

std::optional<std::vector<BagInfoElement>> parse_bag_info(std::string_view text,
                                                          std::string* error) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") {
    *error = "starts with a byte-order mark";
    return std::nullopt;
  }
  if (!utf8(text)) {
    *error = "not UTF-8";
    return std::nullopt;
  }
  std::vector<BagInfoElement> elements;
  size_t number = 0;
  while (!text.empty()) {
    ++number;
    // A line ends at LF, CR or CRLF.
    const size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      *error = "line " + std::to_string(number) + " is not ended by a line break";
      return std::nullopt;
    }
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + (text.substr(end, 2) == "\r\n" ? 2 : 1));
    if (!line.empty() && blank(line.front())) {
      const size_t from = line.find_first_not_of(" \t");
      if (elements.empty() || from == std::string_view::npos) {
        *error = "line " + std::to_string(number) + " continues no element";
        return std::nullopt;
      }
      elements.back().value += '\n';
      elements.back().value += line.substr(from);
      continue;
    }
    // "Label: value": one blank after the colon, the label not ending in one.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0 || blank(line[colon - 1]) ||
        colon + 1 >= line.size() || !blank(line[colon + 1])) {
      *error = "line " + std::to_string(number) + " is not \"Label: value\"";
      return std::nullopt;
    }
    elements.push_back({std::string(line.substr(0, colon)), std::string(line.substr(colon + 2))});
  }
  return elements;
}

std::optional<BagInfoElement> bag_info_option(std::string_view given, std::string* error) {
  const size_t equals = given.find('=');
  if (equals == std::string_view::npos) {
    *error = "--bag-info takes LABEL=VALUE, not '" + std::string(given) + "'";
    return std::nullopt;
  }
  return BagInfoElement{std::string(given.substr(0, equals)),
                        std::string(given.substr(equals + 1))};
}

std::string refused_bag_info(const BagInfoElement& e) {
  const std::string& label = e.label;
  for (const char* own : {kPayloadOxum, kBagSize, kBaggingDate, kBagSoftwareAgent}) {
    if (same_label(label, own)) {
      return std::string(own) + " is written by the export itself";
    }
  }
  if (label.empty() || blank(label.front()) || blank(label.back()) ||
      label.find_first_of(":\r\n") != std::string::npos) {
    return "'" + label + "' is no label: it is empty, holds ':' or a line break, or starts " +
           "or ends with a blank";
  }
  if (!utf8(label) || !utf8(e.value)) {
    return label + ": not UTF-8";
  }
  for (const char c : label + e.value) {
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') || c == '\x7f') {
      return label + ": holds a control character";
    }
  }
  if (e.value.empty() || e.value.front() == '\n' || e.value.back() == '\n' ||
      e.value.find("\n\n") != std::string::npos) {
    return label + ": an empty value or an empty line in it";
  }
  return {};
}

std::string bag_info_text(const std::vector<BagInfoElement>& elements) {
  std::string text;
  for (const BagInfoElement& e : elements) {
    text += e.label + ": ";
    for (const char c : e.value) {
      text += c == '\n' ? std::string("\n  ") : std::string(1, c);  // a continued line
    }
    text += '\n';
  }
  return text;
}

std::string bag_size_text(uint64_t octets) {
  constexpr std::pair<uint64_t, const char*> kUnits[] = {
      {1'000'000'000'000, "TB"}, {1'000'000'000, "GB"}, {1'000'000, "MB"}, {1'000, "KB"}};
  for (const auto& [unit, name] : kUnits) {
    if (octets >= unit) {
      const uint64_t tenths = (octets / (unit / 10)) + ((octets % (unit / 10)) * 2 >= unit / 10);
      return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + name;
    }
  }
  return std::to_string(octets) + " bytes";
}

}  // namespace vxexport
