#include "tools/vxtool/article_markup.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "article/text_format.h"
#include "codepage/codepage.h"
#include "container/container_writer.h"

namespace vxtool {

namespace {

using article::kCarriageReturn;
using article::kInlinePicture;
using article::kItalic;
using article::kLineFeed;
using article::kOneColumnLink;
using article::kPictureLink;
using article::kProgramLink;
using article::kTab;
using article::kTwoColumnLink;

std::string hex_byte(uint8_t b) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return {kDigits[b >> 4], kDigits[b & 15]};
}

std::string describe(char32_t cp) {
  std::string out = "U+";
  for (int shift = cp > 0xFFFF ? 20 : 12; shift >= 0; shift -= 4) {
    out.push_back("0123456789ABCDEF"[(cp >> shift) & 15]);
  }
  if (cp >= 0x20 && cp != 0x7F) {
    out += " '";
    codepage::append_utf8(out, cp);
    out += "'";
  }
  return out;
}

// Reads markup code point by code point, keeping the line number.
class Reader {
 public:
  Reader(std::string_view text, const std::string& file) : text_(text), file_(file) {}

  bool done() const { return pos_ >= text_.size(); }
  int line() const { return line_; }
  const std::string& file() const { return file_; }
  [[noreturn]] void fail(const std::string& message) const {
    throw MarkupError(file_, line_, message);
  }
  char peek_byte() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  void new_line() { ++line_; }

  char32_t next() {
    const std::optional<char32_t> cp = codepage::decode_utf8(text_, pos_);
    if (!cp) {
      fail("the text is not valid UTF-8");
    }
    return *cp;
  }

  // The inside of a tag, up to its closing brace, on the same line.
  std::string tag_body() {
    const size_t close = text_.find_first_of("}\n", pos_);
    if (close == std::string_view::npos || text_[close] != '}') {
      fail("a tag '{' is not closed with '}' on its line (write {{ for a brace)");
    }
    std::string body(text_.substr(pos_, close - pos_));
    pos_ = close + 1;
    return body;
  }

 private:
  std::string_view text_;
  const std::string& file_;
  size_t pos_ = 0;
  int line_ = 1;
};

class Converter {
 public:
  Converter(std::string_view text, const std::string& file) : in_(text, file) {}

  std::vector<uint8_t> run() {
    while (!in_.done()) {
      const char32_t cp = in_.next();
      if (cp == '\n') {
        end_line();
      } else if (cp == '\r') {
        if (in_.peek_byte() != '\n') {
          in_.fail("a carriage return without a line feed (write {x0D})");
        }
      } else if (cp == '\t') {
        out_.push_back(kTab);
      } else if (cp == '{') {
        if (in_.peek_byte() == '{') {
          in_.next();
          out_.push_back('{');
        } else {
          tag(in_.tag_body());
        }
      } else if (cp == '}') {
        if (in_.peek_byte() != '}') {
          in_.fail("a lone '}' (write }} for a brace)");
        }
        in_.next();
        out_.push_back('}');
      } else {
        const std::optional<uint8_t> b = codepage::byte_for_code_point(cp);
        if (!b) {
          // The text font has no capital I with acute (only the title font does).
          in_.fail(
              "the character " + describe(cp) + " is not in the character layout" +
              (cp == U'\u00CD' ? ": the layout has no capital \u00CD; write I in its place" : ""));
        }
        out_.push_back(*b);
      }
    }
    // The markup line of a second link (a {x0A} can end a text line inside a markup line).
    // A link code written as a byte ({xHH}) stands as it is: so every article, whatever
    // its links, comes back from the markup `article_to_markup` gives.
    for (const ExtraLink& extra : extra_links_on_lines(out_)) {
      if (std::binary_search(raw_.begin(), raw_.end(), extra.offset)) {
        continue;
      }
      const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), extra.offset);
      throw MarkupError(in_.file(), static_cast<int>(after - line_starts_.begin()), extra.message);
    }
    return std::move(out_);
  }

 private:
  void end_line() {
    out_.push_back(kCarriageReturn);
    out_.push_back(kLineFeed);
    in_.new_line();
    line_start_ = out_.size();
    line_starts_.push_back(line_start_);
  }

  void tag(const std::string& body) {
    const size_t space = body.find(' ');
    const std::string word = body.substr(0, space);
    const std::string arg = space == std::string::npos ? "" : body.substr(space + 1);
    if (body == "i") {
      out_.push_back(kItalic);
    } else if (body == "tab") {
      out_.push_back(kTab);
    } else if (word == "pic" && !arg.empty()) {
      out_.push_back(kInlinePicture);
      out_.push_back(number(arg, 10, "{pic N} takes a picture number 0 to 255"));
    } else if (word.size() >= 2 && word[0] == 'x' && arg.empty()) {
      raw_.push_back(out_.size());
      out_.push_back(number(word.substr(1), 16, "{xHH} takes two hexadecimal digits"));
    } else if (word == "link2" || word == "link1") {
      check_title();
      link(word == "link2" ? kTwoColumnLink : kOneColumnLink, member_name(arg));
    } else if (word == "picture") {
      link(kPictureLink, member_name(arg));
    } else if (word == "program") {
      link(kProgramLink, program_path(arg));
    } else {
      in_.fail("unknown tag {" + body + "}");
    }
  }

  uint8_t number(const std::string& digits, int base, const char* message) {
    unsigned value = 0;
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    if (ec != std::errc() || ptr != end || value > 255 || (base == 16 && digits.size() != 2)) {
      in_.fail(message);
    }
    return static_cast<uint8_t>(value);
  }

  std::string member_name(const std::string& name) {
    if (const std::optional<std::string> why = container::check_member_name(name)) {
      in_.fail("member name '" + name + "': " + *why);
    }
    return name;
  }

  std::string program_path(const std::string& path) {
    if (path.empty()) {
      in_.fail("{program PATH} needs a path");
    }
    for (char c : path) {
      if (c <= 0x20 || c >= 0x7F) {
        in_.fail("a program path is written in printable ASCII without spaces");
      }
    }
    return path;
  }

  // The reader takes the title from the line start: leading blanks and tabs passed over,
  // every glyph byte up to the link code kept.
  void check_title() {
    size_t k = line_start_;
    while (k < out_.size() && (out_[k] == 0x20 || out_[k] == kTab)) {
      ++k;
    }
    int glyphs = 0;
    for (; k < out_.size(); ++k) {
      glyphs += out_[k] >= 0x20 ? 1 : 0;
    }
    if (glyphs > kMaxLinkTitle) {
      in_.fail("the title of an article link has " + std::to_string(glyphs) +
               " glyphs; at most 38 fit");
    }
  }

  void link(uint8_t code, const std::string& name) {
    out_.push_back(code);
    out_.insert(out_.end(), name.begin(), name.end());
    out_.push_back(0);
  }

  Reader in_;
  std::vector<uint8_t> out_;
  size_t line_start_ = 0;
  std::vector<size_t> line_starts_ = {0};  // where each markup line's bytes start
  std::vector<size_t> raw_;                // where bytes written as {xHH} stand, in order
};

// The longest member name, "NAMENAME.EXT".
constexpr size_t kMaxMemberName = article::kNameField - 1;

// The name behind a link code at `at`, when it is one the markup can write back. The scan
// stops at the first byte no name can hold, so a text full of link codes converts in
// linear time.
std::optional<std::string> link_name(std::span<const uint8_t> bytes, size_t at, uint8_t code) {
  std::string name;
  for (size_t k = at + 1; k < bytes.size(); ++k) {
    const uint8_t c = bytes[k];
    if (c == 0) {
      if (name.empty() || (code != kProgramLink && container::check_member_name(name))) {
        return std::nullopt;
      }
      return name;
    }
    // A "}" would end the tag early.
    if (c <= 0x20 || c >= 0x7F || c == '}' ||
        (code != kProgramLink && name.size() == kMaxMemberName)) {
      return std::nullopt;
    }
    name.push_back(static_cast<char>(c));
  }
  return std::nullopt;
}

// The glyphs an article link's title would have: from the line start, leading blanks and
// tabs passed over, every byte from 20h up, counted as the converter counts them. Fed
// byte by byte as the conversion passes them.
class TitleCount {
 public:
  void new_line() {
    leading_ = true;
    glyphs_ = 0;
  }
  void pass(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
      if (leading_ && (b == 0x20 || b == kTab)) {
        continue;
      }
      leading_ = false;
      glyphs_ += b >= 0x20 ? 1 : 0;
    }
  }
  bool fits() const { return glyphs_ <= kMaxLinkTitle; }

 private:
  bool leading_ = true;
  int glyphs_ = 0;
};

}  // namespace

std::vector<ExtraLink> extra_links_on_lines(std::span<const uint8_t> article) {
  std::vector<ExtraLink> extra;
  int line = 1;
  bool has_link = false;
  for (size_t k = 0; k < article.size() && article[k] != article::kEndOfText; ++k) {
    const uint8_t b = article[k];
    if (b == kLineFeed) {
      ++line;
      has_link = false;
    } else if (b == kInlinePicture) {
      ++k;  // the piece number, whatever byte it is
    } else if (b == kProgramLink || b == kPictureLink || b == kTwoColumnLink ||
               b == kOneColumnLink) {
      if (has_link) {
        extra.push_back({line, k,
                         "a second link on the line: the reader follows only a line's last "
                         "link (one link a line)"});
      }
      has_link = true;
      // As the layout passes the name: a picture or program link's first byte whatever it
      // is, then up to the 00h.
      if (b == kProgramLink || b == kPictureLink) {
        ++k;
      }
      while (k + 1 < article.size() && article[k + 1] != 0) {
        ++k;
      }
      ++k;
    }
  }
  return extra;
}

std::vector<uint8_t> markup_to_article(std::string_view text, const std::string& file_name) {
  return Converter(text, file_name).run();
}

std::string article_to_markup(std::span<const uint8_t> bytes) {
  std::string out;
  TitleCount title;
  // A second link on a line stays bytes: as a tag, the markup would refuse it.
  std::vector<size_t> extra;
  for (const ExtraLink& e : extra_links_on_lines(bytes)) {
    extra.push_back(e.offset);
  }
  for (size_t k = 0; k < bytes.size(); ++k) {
    const size_t first = k;
    const uint8_t b = bytes[k];
    const bool has_next = k + 1 < bytes.size();
    if (b == kCarriageReturn && has_next && bytes[k + 1] == kLineFeed) {
      out += '\n';
      ++k;
      title.new_line();
      continue;
    }
    if (b == kTab) {
      out += '\t';
    } else if (b == kItalic) {
      out += "{i}";
    } else if (b == kInlinePicture && has_next) {
      out += "{pic " + std::to_string(bytes[k + 1]) + "}";
      ++k;
    } else if (b == kProgramLink || b == kTwoColumnLink || b == kOneColumnLink ||
               b == kPictureLink) {
      // A link the markup could not take back (a bad name, a title too long, a second link
      // on its line) stays bytes.
      const bool title_fits = (b != kTwoColumnLink && b != kOneColumnLink) || title.fits();
      const bool first_on_line = !std::binary_search(extra.begin(), extra.end(), k);
      const std::optional<std::string> name =
          title_fits && first_on_line ? link_name(bytes, k, b) : std::nullopt;
      if (name) {
        constexpr const char* kTags[] = {"program", "link2", "link1", "picture"};
        out += '{';
        out += kTags[b - kProgramLink];
        out += ' ';
        out += *name;
        out += '}';
        k += name->size() + 1;
      } else {
        out += "{x" + hex_byte(b) + "}";
      }
    } else if (b == '{' || b == '}') {
      out += std::string(2, static_cast<char>(b));
    } else if (b < 0x20 || b == 0xFF) {
      // 0FFh is a no-break space: written as a byte so that it stays visible.
      out += "{x" + hex_byte(b) + "}";
    } else {
      codepage::append_utf8(out, codepage::kCodePage[b]);
    }
    title.pass(bytes.subspan(first, k + 1 - first));
  }
  return out;
}

}  // namespace vxtool
