#pragma once
// A file of the source tree (docs/reader.md, the man page), whole, for the tests that hold
// the manuals to the tables they are made from. Empty when it cannot be read.

#include <fstream>
#include <iterator>
#include <string>

namespace vxtest {

inline std::string source_file(const std::string& path) {
  std::ifstream in(std::string(VX_SOURCE_DIR) + "/" + path);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace vxtest
