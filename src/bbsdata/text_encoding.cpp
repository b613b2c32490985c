// UTF-8 and UTF-16 decoding and the way from Unicode text to code page 437.
#include "bbsdata/text_encoding.h"

#include "codec/cp437.h"

namespace pw {
namespace {

// Turns Unicode bytes into code points, UTF-8 or code page 437. The UTF-8 decoder gives up on the
// whole input at the first malformed sequence, while the UTF-16 one puts a replacement character
// in place of what it cannot pair and goes on. The name conversion chains the UTF-8 decoder and
// the code page step, and drops the count of lost characters. No state is kept between calls.
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateLast = 0xDFFF;
constexpr char32_t kDelete = 0x7F;

bool isSurrogate(char32_t c) {
  return c >= kSurrogateFirst && c <= kSurrogateLast;
}

}  // namespace

std::optional<std::u32string> decodeUtf8(std::string_view bytes) {
  std::u32string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    char32_t c = 0;
    char32_t least = 0;  // the smallest code point of this length: below it is overlong
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      c = lead & 0x1Fu;
      least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      c = lead & 0x0Fu;
      least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      c = lead & 0x07u;
      least = 0x10000;
    } else {
      return std::nullopt;
    }
    // Checked before the continuation bytes are read, so a sequence cut off by the end of the
    // input is refused, not read past it.
    if (bytes.size() - i < length) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      // Each continuation byte adds six bits: C3 A9 starts as 0x03 and becomes (0x03 << 6) | 0x29
      // = 0xE9.
      c = (c << 6) | (next & 0x3Fu);
    }
    // C0 80 decodes to 0, below the 0x80 that two bytes must reach, so it is refused here.
    if (c < least || c > kMaxCodePoint || isSurrogate(c)) return std::nullopt;
    out.push_back(c);
    i += length;
  }
  return out;
}

bool isAscii(std::string_view bytes) {
  for (char c : bytes) {
    // Without the cast, a signed char of 0x80 or more would be negative and pass as ASCII.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
  const auto unitAt = [&](std::size_t i) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char32_t>(bigEndian ? (first << 8) | second : (second << 8) | first);
  };
  std::string out;
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unitAt(i);
    if (c >= kSurrogateFirst && c < kLowSurrogateFirst && i + 3 < bytes.size()) {
      const char32_t low = unitAt(i + 2);
      if (low >= kLowSurrogateFirst && low <= kSurrogateLast) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - kSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
        // Skips the low half; the loop's own step skips the high one.
        i += 2;
      }
    }
    appendUtf8(out, isSurrogate(c) ? kReplacement : c);
  }
  if (i < bytes.size()) appendUtf8(out, kReplacement);
  return out;
}

Cp437Text unicodeToCp437Text(std::u32string_view codePoints) {
  Cp437Text result;
  for (char32_t c : codePoints) {
    // Tested before the table lookup, so control characters keep their values and are not counted
    // as unmapped.
    if (c < 0x20 || c == kDelete) {
      result.text.push_back(static_cast<char>(c));
    } else if (std::optional<unsigned char> byte = unicodeToCp437(c)) {
      result.text.push_back(static_cast<char>(*byte));
    } else {
      result.text.push_back('?');
      ++result.unmapped;
    }
  }
  return result;
}

std::string screenFormOfName(std::string_view hostText) {
  if (!isAscii(hostText)) {
    if (std::optional<std::u32string> codePoints = decodeUtf8(hostText)) {
      return unicodeToCp437Text(*codePoints).text;
    }
  }
  return std::string(hostText);
}

}  // namespace pw
