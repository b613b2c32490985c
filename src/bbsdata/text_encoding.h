// Unicode text as editors save it (UTF-8, UTF-16) turned into what the program works
// in: code page 437 for what goes into display files, UTF-8 for file names on POSIX.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pw {

// The code points of `bytes` when they are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing past U+10FFFF); nullopt otherwise.
std::optional<std::u32string> decodeUtf8(std::string_view bytes);

// True when every byte of `bytes` is below 0x80.
bool isAscii(std::string_view bytes);

// UTF-16 code units (two bytes each, little- or big-endian) as UTF-8; an unpaired
// surrogate, or an odd last byte, becomes U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian);

// Text in code page 437, and how many characters had no byte there.
struct Cp437Text {
  std::string text;
  std::size_t unmapped = 0;  // each became '?'
};

// `codePoints` in code page 437: each character by the byte whose glyph it is, a
// character the code page lacks as '?'. The control characters U+0000-U+001F and
// U+007F stay the bytes of the same value.
Cp437Text unicodeToCp437Text(std::u32string_view codePoints);

// A file name or path as a screen draws it, in code page 437: UTF-8 text (every path
// on Windows, most on POSIX) converted, '?' for a character the code page lacks; bytes
// that are not UTF-8 (a DOS name on POSIX) as they are.
std::string screenFormOfName(std::string_view hostText);

}  // namespace pw
