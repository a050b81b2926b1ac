#pragma once
// The character layout of the machine's text screen and of the fonts: IBM code
// page 437 with seven positions given to Hungarian letters (Á 8Fh, ő 93h, Ó 95h, ű 96h,
// Ú 97h, Ű 98h, Ő A7h). Used to turn DOS text output into UTF-8 and by the tools that
// convert article text.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

// Unicode code point of each byte. Bytes 00h..1Fh are the text screen's symbols; printing
// passes the control codes (CR, LF, ...) through instead, see `dos_text_to_utf8`.
extern const std::array<char32_t, 256> kCodePage;

// Appends the UTF-8 form of `cp` to `out`.
void append_utf8(std::string& out, char32_t cp);

// Bytes as the DOS print services put them on the screen: 07h bell, 08h backspace,
// 09h tab, 0Ah line feed and 0Dh carriage return pass through as ASCII; every other byte
// becomes its code-page character.
std::string dos_text_to_utf8(std::string_view bytes);

// Bytes of the issue (a name, a path) as UTF-8 for a message on a terminal: every byte as its
// code-page character, except that control codes (00h..1Fh, 7Fh) become '?', so that no name
// can send a control sequence.
std::string printable_utf8(std::string_view bytes);

// Bytes of a record's field (a name, a title, a line of a page) up to its first NUL as
// UTF-8, every byte as its code-page character (01h..1Fh as their symbols).
std::string field_to_utf8(std::string_view bytes);

// The byte that shows `cp`, for the printable range 20h..FFh; nothing when the layout has
// no such character.
std::optional<uint8_t> byte_for_code_point(char32_t cp);

// The same, also for the symbols of bytes 01h..1Fh: for text that stands for bytes of the
// issue as they are (a member name), not for typed characters.
std::optional<uint8_t> byte_for_symbol(char32_t cp);

// Decodes one UTF-8 sequence of `s` at `i` (< s.size()), advancing `i` past the bytes it
// took; nothing for a malformed sequence (a byte that cannot lead one, or a missing
// continuation byte, which is not taken).
std::optional<char32_t> decode_utf8(std::string_view s, size_t& i);
// The same with U+FFFD for a malformed sequence.
char32_t next_code_point(std::string_view s, size_t& i);

// Text from outside (a path, a line of a file, UTF-8 or not) for a message on a terminal:
// control codes (00h..1Fh, 7Fh) become '?', so that it cannot send a control sequence; the
// rest, UTF-8 included, stays as it is.
std::string without_controls(std::string_view text);

// UTF-8 text as the bytes that show it in this layout, for display only: a character the
// layout lacks, a control character and a malformed byte each become '?'.
std::string displayable_bytes(std::string_view utf8);

}  // namespace codepage
