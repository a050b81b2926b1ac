#include "desktop/shelf/reading_history.h"

#include <charconv>

#include "os/new_file.h"
#include "os/regular_file.h"

namespace desktop {
namespace {

constexpr char kHeader[] =
    "# Issues read before, newest first: key, time, folder, container, article, title, "
    "width, page.\n";
constexpr size_t kKeyLength = 32;
constexpr size_t kMaxName = 13;
constexpr size_t kMaxTitle = 38;
constexpr uint16_t kMaxPage = 62;  // an article has at most 63 pages

std::string to_hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return -1;
}

// `hex` back into bytes; nothing when it is not lower-case hex or longer than `max` bytes.
std::optional<std::string> from_hex(std::string_view hex, size_t max) {
  if (hex.size() % 2 != 0 || hex.size() / 2 > max) {
    return std::nullopt;
  }
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = hex_digit(hex[i]);
    const int lo = hex_digit(hex[i + 1]);
    if (hi < 0 || lo < 0) {
      return std::nullopt;
    }
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

template <typename T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  while (!line.empty() && out.size() < 9) {
    const size_t space = line.find(' ');
    out.push_back(line.substr(0, space));
    line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
  }
  return out;
}

std::optional<ReadIssue> parse_line(std::string_view line) {
  const std::vector<std::string_view> f = fields(line);
  if (f.size() != 4 && f.size() != 8) {
    return std::nullopt;
  }
  ReadIssue issue;
  issue.key = std::string(f[0]);
  const auto when = number<int64_t>(f[1]);
  const auto folder = from_hex(f[2], ReadingHistory::kMaxPathBytes);
  const auto container = from_hex(f[3], ReadingHistory::kMaxPathBytes);
  if (issue.key.size() != kKeyLength || !from_hex(issue.key, kKeyLength) || !when || !folder ||
      !container || folder->empty() || container->empty()) {
    return std::nullopt;
  }
  issue.when = *when;
  issue.folder = *folder;
  issue.container = *container;
  if (f.size() == 8) {
    const auto name = from_hex(f[4], kMaxName);
    const auto title = from_hex(f[5], kMaxTitle);
    const auto width = number<uint16_t>(f[6]);
    const auto page = number<uint16_t>(f[7]);
    if (!name || name->empty() || !title || !width || (*width != 38 && *width != 80) || !page ||
        *page > kMaxPage) {
      return std::nullopt;
    }
    issue.place = ReadingPlace{*name, *title, *width, *page};
  }
  return issue;
}

bool keepable(const ReadIssue& issue) {
  const auto fits = [](const std::filesystem::path& p) {
    return !p.empty() && p.native().size() <= ReadingHistory::kMaxPathBytes;
  };
  return issue.key.size() == kKeyLength && fits(issue.folder) && fits(issue.container) &&
         (!issue.place || (!issue.place->name.empty() && issue.place->name.size() <= kMaxName &&
                           issue.place->title.size() <= kMaxTitle &&
                           (issue.place->column_width == 38 || issue.place->column_width == 80) &&
                           issue.place->page <= kMaxPage));
}

}  // namespace

ReadingHistory ReadingHistory::parse(std::string_view text) {
  ReadingHistory history;
  while (!text.empty() && history.issues_.size() < kMaxIssues) {
    const size_t eol = text.find('\n');
    const std::string_view line = text.substr(0, eol);
    text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
    if (line.empty() || line.front() == '#') {
      continue;
    }
    std::optional<ReadIssue> issue = parse_line(line);
    if (issue && !history.find(issue->key)) {
      history.issues_.push_back(std::move(*issue));
    }
  }
  return history;
}

std::string ReadingHistory::format() const {
  std::string text = kHeader;
  for (const ReadIssue& issue : issues_) {
    // Appended field by field: GCC 12 at -O3 warns falsely on `" " + std::string`.
    const auto field = [&text](const std::string& value) {
      text += ' ';
      text += value;
    };
    text += issue.key;
    field(std::to_string(issue.when));
    field(to_hex(issue.folder.native()));
    field(to_hex(issue.container.native()));
    if (issue.place) {
      field(to_hex(issue.place->name));
      field(to_hex(issue.place->title));
      field(std::to_string(issue.place->column_width));
      field(std::to_string(issue.place->page));
    }
    text += '\n';
  }
  return text;
}

ReadingHistory ReadingHistory::load(const std::filesystem::path& path) {
  std::string reason;
  const auto bytes = os::read_regular_file(path, kMaxFileBytes, &reason);
  if (!bytes) {
    return {};
  }
  return parse(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

bool ReadingHistory::save(const std::filesystem::path& path, std::string* error) const {
  return os::write_file_atomically(path, format(), error);
}

const ReadIssue* ReadingHistory::find(std::string_view key) const {
  for (const ReadIssue& issue : issues_) {
    if (issue.key == key) {
      return &issue;
    }
  }
  return nullptr;
}

void ReadingHistory::note(ReadIssue issue) {
  if (!keepable(issue)) {
    return;
  }
  std::erase_if(issues_, [&](const ReadIssue& old) { return old.key == issue.key; });
  issues_.insert(issues_.begin(), std::move(issue));
  if (issues_.size() > kMaxIssues) {
    issues_.resize(kMaxIssues);
  }
}

}  // namespace desktop
