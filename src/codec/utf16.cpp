// Conversion between UTF-16 code units and UTF-8 bytes, surrogates kept as they are.
#include "codec/utf16.h"

#include "codec/cp437.h"

namespace pw {
namespace {

// Converts text between UTF-16 and UTF-8 so that lone surrogates survive the trip out and back.
// Going to UTF-8, a high surrogate followed by a low one is joined into one code point, and a
// surrogate without its partner is written as three bytes. Coming back, a sequence is checked for
// length, continuation bytes, overlong form and upper limit, but not for surrogate values, which
// lets those three bytes through as one unit. Input that fails a check costs one byte and yields
// U+FFFD.
constexpr char32_t kHighSurrogateFirst = 0xD800;
constexpr char32_t kLowSurrogateFirst = 0xDC00;
constexpr char32_t kSurrogateEnd = 0xE000;  // one past the last low surrogate
constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kMaxCodePoint = 0x10FFFF;
constexpr char32_t kFirstSupplementary = 0x10000;

bool isHigh(char32_t unit) {
  return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
}
bool isLow(char32_t unit) {
  return unit >= kLowSurrogateFirst && unit < kSurrogateEnd;
}

void appendUtf16(std::u16string& out, char32_t codePoint) {
  if (codePoint < kFirstSupplementary) {
    out.push_back(static_cast<char16_t>(codePoint));
    return;
  }
  // U+1F4C1 gives offset 0xF4C1: its upper bits, 0x3D, make 0xD83D and its lower ten, 0xC1, make
  // 0xDCC1. The caller must have ruled out values past kMaxCodePoint, whose upper part would not
  // fit in ten bits.
  const char32_t offset = codePoint - kFirstSupplementary;
  out.push_back(static_cast<char16_t>(kHighSurrogateFirst + (offset >> 10)));
  out.push_back(static_cast<char16_t>(kLowSurrogateFirst + (offset & 0x3FF)));
}

// A lead byte's count of continuation bytes and its bits, or -1 for no lead byte.
int continuationCount(unsigned char lead) {
  if (lead < 0x80) return 0;
  // 0xC0 and 0xC1 are left out because they could begin only overlong forms; 0xF5 and above would
  // pass U+10FFFF.
  if (lead >= 0xC2 && lead < 0xE0) return 1;
  if (lead >= 0xE0 && lead < 0xF0) return 2;
  if (lead >= 0xF0 && lead < 0xF5) return 3;
  return -1;
}

}  // namespace

std::string utf8FromUtf16(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    // The low unit is consumed here by the extra ++i. Of two high surrogates in a row, only the
    // first is written alone; the second is tested again on the next pass, as it may begin a pair.
    if (isHigh(unit) && i + 1 < units.size() && isLow(units[i + 1])) {
      const char32_t low = units[++i];
      appendUtf8(out, kFirstSupplementary + ((unit - kHighSurrogateFirst) << 10) +
                          (low - kLowSurrogateFirst));
    } else if (isHigh(unit) || isLow(unit)) {
      // An unpaired surrogate: the three bytes of its value, which UTF-8 proper refuses.
      out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
      out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  // Enough for the whole result: a sequence of one to three bytes gives one unit, four bytes give
  // two, and a bad byte gives one.
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int count = continuationCount(lead);
    if (count == 0) {
      out.push_back(static_cast<char16_t>(lead));
      ++i;
      continue;
    }
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three continuation
    // bytes. A count of -1 must not reach the shift.
    char32_t codePoint = count < 0 ? 0 : lead & (0x3F >> count);
    bool wellFormed = count > 0;
    for (int k = 1; wellFormed && k <= count; ++k) {
      if (i + static_cast<std::size_t>(k) >= text.size()) {
        wellFormed = false;
        break;
      }
      const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) {
        wellFormed = false;
        break;
      }
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // No overlong forms and nothing past the last code point.
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, kFirstSupplementary};
    // Testing wellFormed first also keeps a count of -1 from indexing the table. The bytes E0 80
    // AF decode to 0x2F, below 0x800, and are refused.
    if (wellFormed && (codePoint < kSmallest[count] || codePoint > kMaxCodePoint)) {
      wellFormed = false;
    }
    if (!wellFormed) {
      out.push_back(static_cast<char16_t>(kReplacement));
      // Skips just the lead, so a valid character right after a broken sequence is kept: E2
      // followed by "A" gives U+FFFD and then "A".
      ++i;
      continue;
    }
    appendUtf16(out, codePoint);
    i += static_cast<std::size_t>(count) + 1;
  }
  return out;
}

}  // namespace pw
