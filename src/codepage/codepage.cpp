/*
 * Each of the 256 bytes of the machine's character layout maps to one Unicode code point in the
 * read-only kCodePage table, and every conversion here goes through it. Going out, bytes become
 * UTF-8 through append_utf8, in three ways: control codes passed through, control codes masked, or
 * cut at the first NUL. Going in, decode_utf8 reads one code point at a time and
 * byte_for_code_point or byte_for_symbol looks for the byte that shows it.
 */
#include "codepage/codepage.h"

namespace codepage {

// The table keeps its rows of eleven entries, a comment line per block of the code page.
// clang-format off
const std::array<char32_t, 256> kCodePage = {
    // 00h..1Fh
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 20h..7Fh
    ' ', '!', '"', '#', '$', '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/', '0', '1',
    '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?', '@', 'A', 'B', 'C',
    'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U',
    'V', 'W', 'X', 'Y', 'Z', '[', '\\', ']', '^', '_', '`', 'a', 'b', 'c', 'd', 'e', 'f', 'g',
    'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y',
    'z', '{', '|', '}', '~', 0x2302,
    // 80h..8Fh
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C1 /* Á */,
    // 90h..9Fh
    0x00C9, 0x00E6, 0x00C6, 0x0151 /* ő */, 0x00F6, 0x00D3 /* Ó */, 0x0171 /* ű */,
    0x00DA /* Ú */, 0x0170 /* Ű */, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    // A0h..AFh
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x0150 /* Ő */, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // B0h..BFh
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551,
    0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    // C0h..CFh
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569,
    0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    // D0h..DFh
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0h..EFh
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9,
    0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    // F0h..FFh
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7,
    0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

void append_utf8(std::string& out, char32_t cp) {
  // Chooses the encoding length by range. For example, 2591h (byte B0h) gives E2h, then 80h|16h =
  // 96h, then 80h|11h = 91h. Every table entry is below 10000h, so the four-byte branch serves
  // only callers' own code points.
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string dos_text_to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const uint8_t b = static_cast<uint8_t>(c);
    // Only these five bytes keep their ASCII meaning. Every other byte below 20h, 00h included,
    // becomes its table entry instead.
    if (b == 0x07 || b == 0x08 || b == 0x09 || b == 0x0A || b == 0x0D) {
      out.push_back(c);
    } else {
      append_utf8(out, kCodePage[b]);
    }
  }
  return out;
}

std::optional<uint8_t> byte_for_code_point(char32_t cp) {
  // The linear search starts at 20h, so a control byte is never returned. The lowest matching byte
  // wins.
  for (int b = 0x20; b < 0x100; ++b) {
    if (kCodePage[static_cast<size_t>(b)] == cp) {
      return static_cast<uint8_t>(b);
    }
  }
  return std::nullopt;
}

std::string printable_utf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    // 7Fh is masked as well, so its table symbol never shows here, unlike in field_to_utf8.
    append_utf8(out, b < 0x20 || b == 0x7F ? U'?' : kCodePage[b]);
  }
  return out;
}

std::string field_to_utf8(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    // A field that has no NUL is converted whole.
    if (c == '\0') {
      break;
    }
    append_utf8(out, kCodePage[static_cast<uint8_t>(c)]);
  }
  return out;
}

std::optional<uint8_t> byte_for_symbol(char32_t cp) {
  // The printable range is tried first, so a low byte is returned only for a symbol that no byte
  // from 20h up shows. Byte 00h is never returned.
  if (const auto printable = byte_for_code_point(cp)) {
    return printable;
  }
  for (int b = 0x01; b < 0x20; ++b) {
    if (kCodePage[static_cast<size_t>(b)] == cp) {
      return static_cast<uint8_t>(b);
    }
  }
  return std::nullopt;
}

std::optional<char32_t> decode_utf8(std::string_view s, size_t& i) {
  // The lead byte is always consumed, so a bad lead advances `i` by one. A bad continuation byte
  // is left at `i` for the next call. For example, C3h A9h gives (3 << 6) | 29h = E9h.
  const auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) {
    return b;
  }
  int extra = 0;
  char32_t cp = 0;
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    cp = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    cp = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    cp = b & 0x07;
  } else {
    return std::nullopt;
  }
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) {
      return std::nullopt;
    }
    cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  return cp;
}

char32_t next_code_point(std::string_view s, size_t& i) {
  return decode_utf8(s, i).value_or(0xFFFD);
}

std::string displayable_bytes(std::string_view utf8) {
  std::string bytes;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t cp = next_code_point(utf8, i);
    // A code point below 20h gives '?' even where the table has a symbol for it. Each code point
    // or malformed sequence yields exactly one byte, so é (E9h) becomes 82h.
    const std::optional<uint8_t> byte = cp >= 0x20 ? byte_for_code_point(cp) : std::nullopt;
    bytes.push_back(static_cast<char>(byte.value_or('?')));
  }
  return bytes;
}

std::string without_controls(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // The check works byte by byte, so the bytes of a multibyte UTF-8 sequence (80h and up) are
    // left as they are.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      c = '?';
    }
  }
  return out;
}

}  // namespace codepage
