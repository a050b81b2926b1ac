// Writes an issue of many linked articles: the demo issue's members, its contents replaced by
// one that links to the first of ARTICLES articles, each of PAGES pages of text in two
// columns ending with a link to the next (the last one's leads back to the contents). For
// the benches of `vxtool check` (many links) and `vxtool export` (many pages).
//   many_articles DEMO_CONTAINER ARTICLES PAGES OUT_CONTAINER

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "article/text_format.h"
#include "container/container_writer.h"
#include "container/directory_reader.h"
#include "os/regular_file.h"

namespace {

constexpr int kLinesPerPage = 44;  // two columns of 22

std::string article_name(long i) {
  char name[32];  // room for any long, though the names stay 12 bytes
  std::snprintf(name, sizeof name, "A%07ld.TXT", i);
  return name;
}

std::vector<uint8_t> text(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

std::string link_line(const std::string& title, const std::string& target) {
  return title + static_cast<char>(article::kTwoColumnLink) + target + std::string(1, '\0') +
         "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: many_articles DEMO_CONTAINER ARTICLES PAGES OUT_CONTAINER\n");
    return 2;
  }
  std::string reason;
  const auto demo = os::read_regular_file(argv[1], os::kMaxInputFileBytes, &reason);
  if (!demo) {
    std::fprintf(stderr, "many_articles: cannot read %s: %s\n", argv[1], reason.c_str());
    return 1;
  }
  const long articles = std::strtol(argv[2], nullptr, 10);
  const long pages = std::strtol(argv[3], nullptr, 10);
  if (articles < 1 || pages < 1 || pages > 40) {
    // 40 pages of these lines stay under the 64 KB an article may have.
    std::fprintf(stderr, "many_articles: 1 or more articles of 1 to 40 pages\n");
    return 2;
  }
  std::vector<container::MemberData> members;
  members.push_back({"TARTALOM.TXT", text("Contents\r\n" + link_line("First", article_name(0)))});
  for (long i = 0; i < articles; ++i) {
    std::string body = "Article " + std::to_string(i) + "\r\n";
    for (long line = 1; line < pages * kLinesPerPage - 1; ++line) {
      body += "Line " + std::to_string(line) + " of article " + std::to_string(i) + "\r\n";
    }
    body += link_line("Next", i + 1 < articles ? article_name(i + 1) : "TARTALOM.TXT");
    members.push_back({article_name(i), text(body)});
  }
  const container::Directory directory = container::read_directory(*demo);
  for (const container::DirectoryEntry& e : directory.entries) {
    const auto bytes = container::member_bytes(*demo, e);
    if (e.name != "TARTALOM.TXT" && bytes) {
      members.push_back({e.name, std::vector<uint8_t>(bytes->begin(), bytes->end())});
    }
  }
  return container::write_container(argv[4], members) ? 0 : 1;
}
