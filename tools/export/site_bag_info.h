#pragma once
// bag-info.txt, the bag's metadata for a library's catalogue: labelled elements ("Label:
// value", a value continued on lines that start with a blank), given by the user
// (`--bag-info LABEL=VALUE`, `--bag-info-file FILE`) and written with what the export knows
// itself; read back from a bag by verify-site.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vxexport {

// What the export writes itself, never taken from the user.
inline constexpr char kPayloadOxum[] = "Payload-Oxum";
inline constexpr char kBagSize[] = "Bag-Size";
inline constexpr char kBaggingDate[] = "Bagging-Date";
inline constexpr char kBagSoftwareAgent[] = "Bag-Software-Agent";
// Written by the export unless the user gives them.
inline constexpr char kBagTitle[] = "Title";
inline constexpr char kExternalDescription[] = "External-Description";

struct BagInfoElement {
  std::string label;
  std::string value;  // UTF-8; the lines of a continued value joined by '\n'
};

// Whether two labels name the same element (labels are compared without regard to case).
bool same_label(std::string_view a, std::string_view b);

// The elements of `text` in bag-info.txt's form; nothing, with `error` naming the line, when
// the text is not UTF-8, starts with a byte-order mark, leaves its last line unterminated,
// or has a line that is neither an element nor the continuation of one.
std::optional<std::vector<BagInfoElement>> parse_bag_info(std::string_view text,
                                                          std::string* error);

// "LABEL=VALUE" as an element; nothing, with `error` set, without the '='.
std::optional<BagInfoElement> bag_info_option(std::string_view given, std::string* error);

// Why the user's `element` cannot go into bag-info.txt (a label the export writes itself, a
// label or value the file cannot hold as it is); empty when it can.
std::string refused_bag_info(const BagInfoElement& element);

// bag-info.txt holding `elements` in their order.
std::string bag_info_text(const std::vector<BagInfoElement>& elements);

// The payload's size for people ("3.4 MB"), in decimal units.
std::string bag_size_text(uint64_t octets);

}  // namespace vxexport
