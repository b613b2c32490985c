// Code page 437 as a terminal shows it: each byte's glyph in UTF-8 (the DOS glyphs of
// the control bytes included, so no control byte reaches a terminal raw), plain ASCII
// stand-ins for a terminal that is not UTF-8, and the way back for typed characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pw {

// The Unicode code point of the glyph that byte `ch` shows. 0x00 shows as a space.
char32_t cp437ToUnicode(unsigned char ch);

// Appends the UTF-8 form of byte `ch`'s glyph to `out`.
void appendCp437Utf8(std::string& out, unsigned char ch);

// A name or path written in code page 437 (a DOS program's) as UTF-8 text: ASCII bytes,
// control bytes included, as they are; each byte above 0x7F as its glyph.
std::string utf8FromCp437Name(std::string_view name);

// The printable ASCII character that stands in for byte `ch` on a terminal that is not
// UTF-8: the byte itself when printable ASCII, '-', '=', '|', '+' for box drawing, '#'
// for shades and blocks, ' ' for the blanks 0x00 and 0xFF, '?' for anything else.
char cp437Ascii(unsigned char ch);

// The code page 437 byte whose glyph is `codePoint`, or nullopt when none is. U+0000
// gives nullopt too: no glyph of the table is the null character.
std::optional<unsigned char> unicodeToCp437(char32_t codePoint);

// Appends `codePoint` to `out` as UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace pw
