// `vxtool export ISSUE -o DIR`: the issue as a static website (see tools/export/).

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "container/container.h"
#include "platform/dos/dos_names.h"
#include "tools/export/issue_view.h"
#include "tools/export/site_bag.h"
#include "tools/export/site_directory.h"
#include "tools/export/site_export.h"
#include "tools/export/site_reader.h"
#include "tools/files/output_folder.h"
#include "tools/vxtool/cli.h"
#include "tools/vxtool/verbs.h"

namespace vxtool {
namespace {

namespace fs = std::filesystem;

// The container: ISSUE itself, or the folder's "Vx#4.exe" found as the reader's DOS finds
// it (platform::find_dos_name). Whether it is a file that can be read is told when it is read.
std::optional<fs::path> find_container(const fs::path& issue) {
  std::error_code ec;
  if (!fs::is_directory(issue, ec)) {
    return fs::exists(fs::symlink_status(issue, ec)) ? std::optional<fs::path>(issue)
                                                     : std::nullopt;
  }
  return platform::find_dos_name(issue, container::kContainerFile);
}

// The web reader: from --reader-dir, else the first of its usual places that holds it.
std::optional<vxexport::WebReader> find_web_reader(const ParsedArgs& parsed, std::string* error) {
  if (parsed.has("--reader-dir")) {
    const std::string dir = parsed.value("--reader-dir");
    auto reader = vxexport::load_web_reader(dir, error);
    if (!reader) {
      *error = "no web reader in " + dir + " (" + *error + ")";
    }
    return reader;
  }
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) {
    *error = "cannot tell where vxtool is, so name the web reader's folder with --reader-dir";
    return std::nullopt;
  }
  std::string looked;
  for (const fs::path& place : vxexport::web_reader_places(self, VX_INSTALLED_WEB_READER)) {
    std::string ignored;
    if (auto reader = vxexport::load_web_reader(place, &ignored)) {
      return reader;
    }
    looked += (looked.empty() ? "" : " or ") + place.string();
  }
  *error = "no web reader in " + looked +
           " (build it with `make web`, or name its folder with --reader-dir)";
  return std::nullopt;
}

// Today's date (UTC) as YYYY-MM-DD, or the day of SOURCE_DATE_EPOCH when that is set, so
// that a dated export can still be made again byte for byte.
std::string export_date() {
  std::time_t now = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (end != epoch && *end == '\0' && seconds >= 0) {
      now = static_cast<std::time_t>(seconds);
    }
  }
  std::tm day{};
  gmtime_r(&now, &day);
  char text[16];
  std::strftime(text, sizeof(text), "%Y-%m-%d", &day);
  return text;
}

// What bag-info.txt is to say besides what the export writes itself: the elements of
// --bag-info-file, then each --bag-info LABEL=VALUE, in order. False, with `error` set, on
// a file that cannot be read or is not in bag-info.txt's form, or an element refused.
bool given_bag_info(const ParsedArgs& parsed, std::vector<vxexport::BagInfoElement>& elements,
                    std::string* error) {
  if (parsed.has("--bag-info-file")) {
    const std::string file = parsed.value("--bag-info-file");
    const auto bytes = toolfiles::read_input_file(file, error);
    if (!bytes) {
      return false;
    }
    auto from_file = vxexport::parse_bag_info(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), error);
    if (!from_file) {
      *error = file + ": " + *error;
      return false;
    }
    elements = std::move(*from_file);
  }
  const auto options = parsed.lists.find("--bag-info");
  for (const std::string& given :
       options == parsed.lists.end() ? std::vector<std::string>{} : options->second) {
    auto element = vxexport::bag_info_option(given, error);
    if (!element) {
      return false;
    }
    elements.push_back(std::move(*element));
  }
  for (const vxexport::BagInfoElement& e : elements) {
    if (std::string refused = vxexport::refused_bag_info(e); !refused.empty()) {
      *error = "bag-info: " + refused;
      return false;
    }
  }
  return true;
}

}  // namespace

int verb_export(const Args& args) {
  std::string error;
  const auto parsed = parse_args(args, {"-o", "--reader-dir", "--bag-info-file"}, {"--bag-info"},
                                 {"--with-reader", "--date", "--bag"}, &error);
  if (!parsed) {
    return usage_error("export", error);
  }
  if (parsed->positional.size() != 1 || !parsed->has("-o")) {
    return usage_error("export", "give one issue and -o DIR");
  }
  if (parsed->has("--reader-dir") && !parsed->flags.count("--with-reader")) {
    return usage_error("export", "--reader-dir goes with --with-reader");
  }
  // A bag holds the site in data/, its tag files around it.
  const bool bag = parsed->flags.count("--bag") != 0;
  if ((parsed->lists.count("--bag-info") || parsed->has("--bag-info-file")) && !bag) {
    return usage_error("export", "--bag-info and --bag-info-file go with --bag");
  }
  std::vector<vxexport::BagInfoElement> bag_info;
  if (!given_bag_info(*parsed, bag_info, &error)) {
    return usage_error("export", error);
  }
  const std::string out = parsed->value("-o");
  const auto container = find_container(parsed->positional[0]);
  if (!container) {
    return failure("export",
                   "no " + std::string(container::kContainerFile) + " in " + parsed->positional[0]);
  }
  // Everything the reader needs is read before the first file is written: a missing reader
  // leaves no site behind.
  std::optional<vxexport::WebReader> reader;
  std::vector<uint8_t> container_bytes;
  if (parsed->flags.count("--with-reader")) {
    reader = find_web_reader(*parsed, &error);
    if (!reader) {
      report("export", error);
      return kStatusUsage;
    }
    auto bytes = toolfiles::read_input_file(*container, &error);
    if (!bytes) {
      return failure("export", error);
    }
    container_bytes = std::move(*bytes);
  }
  // The site is written into a hidden folder beside DIR and moved into DIR when complete. A
  // bag is a folder of its own: nothing may stand beside its data/ and tag files.
  toolfiles::OutputFolder folder(out, bag ? toolfiles::OutputFolder::Existing::kMustBeEmpty
                                          : toolfiles::OutputFolder::Existing::kMergeInto);
  if (!folder.open(&error)) {
    return failure("export",
                   bag ? error + " (a bag is written into a new or empty folder only)" : error);
  }
  try {
    vxexport::IssueView issue(*container);
    vxexport::SiteDirectory site(bag ? folder.path() / vxexport::kBagPayload : folder.path());
    vxexport::ExportOptions options;
    options.checksum_file = !bag;
    options.tool = std::string("vxtool ") + VX_VERSION;
    options.original_folder = container->parent_path();
    if (options.original_folder.empty()) {
      options.original_folder = ".";
    }
    if (parsed->flags.count("--date")) {
      options.date = export_date();
    }
    if (reader) {
      options.with_reader = true;
      options.article_actions = [](const vxexport::ArticleInfo& article) {
        return vxexport::read_it_live(article);
      };
      options.more_files = [&](vxexport::SiteDirectory& into,
                               const std::vector<vxexport::ArticleFile>& pages) {
        return vxexport::write_web_reader(into, *reader, container_bytes,
                                          std::string(vxexport::kOriginalFolder) + "/Vx%234.exe",
                                          pages);
      };
    }
    vxexport::ExportResult result = vxexport::export_site(issue, site, options);
    if (bag) {
      vxexport::SiteDirectory top(folder.path());
      result.files += vxexport::write_bag_tags(
          top, site.files(), {"Vellaxo #4", export_date(), options.tool, bag_info});
    }
    if (!folder.commit(&error)) {
      return failure("export", error);
    }
    for (const std::string& problem : result.problems) {
      report("export", problem);
    }
    std::printf("%s: %zu files\n", out.c_str(), result.files);
    return result.problems.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    return failure("export", folder.as_in_target(e.what()));
  }
}

}  // namespace vxtool
