// The standard code page 437 table, with the glyphs DOS shows for 0x01-0x1F and 0x7F.
#include "codec/cp437.h"

#include <array>

namespace pw {

namespace {

// clang-format off
// Glyphs of 0x00-0x1F; 0x00 is blank on the screen.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

// Sits between the two tables' ranges, so it has its own constant instead of a table entry.
constexpr char32_t kHouseGlyph = 0x2302;  // 0x7F

// Glyphs of 0x80-0xFF.
constexpr std::array<char32_t, 128> kHighGlyphs = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};
// clang-format on

constexpr unsigned char kFirstHigh = 0x80;
// Also the exclusive upper bound of the bytes that pass through as plain ASCII.
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;

// ASCII stand-ins for 0xB0-0xDF: shades, box drawing, blocks.
constexpr std::string_view kBoxStandIns =
    "###|++++++|+++++"   // B0-BF
    "++++-++++++++=++"   // C0-CF
    "+++++++++++#####";  // D0-DF

constexpr unsigned char kFirstBox = 0xB0;
// cp437Ascii indexes the string with ch - 0xB0 and no further check, so a row of the literal that
// is a character short or long must fail to compile.
static_assert(kBoxStandIns.size() == 0xDF - 0xB0 + 1);
constexpr unsigned char kLastBox = 0xDF;
constexpr unsigned char kSquare = 0xFE;
constexpr unsigned char kNoBreakSpace = 0xFF;

}  // namespace

char32_t cp437ToUnicode(unsigned char ch) {
  // The three tests leave only 0x20-0x7E for the last return, where byte and code point are the
  // same number.
  if (ch < kFirstPrintable) return kLowGlyphs[ch];
  if (ch == kDelete) return kHouseGlyph;
  // The offset brings the byte into the table: 0x82 reads entry 2, U+00E9.
  if (ch >= kFirstHigh) return kHighGlyphs[ch - kFirstHigh];
  return ch;
}

// The size of the code point picks one to four bytes. The first byte's high bits tell the length,
// and each later byte carries six bits under 0x80. U+2591 becomes 0xE2 0x96 0x91.
void appendUtf8(std::string& out, char32_t codePoint) {
  auto put = [&out](char32_t bits) { out.push_back(static_cast<char>(bits)); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
}

void appendCp437Utf8(std::string& out, unsigned char ch) {
  // Printable ASCII is its own UTF-8 form, so it skips the table. 0x7F is kept out because it
  // shows a glyph.
  if (ch >= kFirstPrintable && ch < kDelete) {
    out.push_back(static_cast<char>(ch));
    return;
  }
  appendUtf8(out, cp437ToUnicode(ch));
}

std::string utf8FromCp437Name(std::string_view name) {
  std::string utf8;
  for (const char c : name) {
    // The cast matters where char is signed: byte 0x82 would be negative there and pass for ASCII.
    // Control bytes and 0x7F stay raw here, unlike in appendCp437Utf8.
    if (static_cast<unsigned char>(c) < 0x80) {
      utf8.push_back(c);
    } else {
      appendCp437Utf8(utf8, static_cast<unsigned char>(c));
    }
  }
  return utf8;
}

char cp437Ascii(unsigned char ch) {
  if (ch >= kFirstPrintable && ch < kDelete) return static_cast<char>(ch);
  if (ch == 0 || ch == kNoBreakSpace) return ' ';
  // 0xC4 reads entry 20, the fifth character of the C0-CF row, which is '-'.
  if (ch >= kFirstBox && ch <= kLastBox) return kBoxStandIns[ch - kFirstBox];
  if (ch == kSquare) return '#';
  return '?';
}

// Typed ASCII is answered at once; any other code point is searched for in the glyphs of the
// bytes, so U+001B finds nothing although byte 0x1B has a glyph.
std::optional<unsigned char> unicodeToCp437(char32_t codePoint) {
  if (codePoint >= kFirstPrintable && codePoint < kDelete) {
    return static_cast<unsigned char>(codePoint);
  }
  // Byte 0 is left out because it shows a space, which already went back as 0x20. The counter is
  // wider than a byte, as an unsigned char would wrap before reaching 256 and never end the loop.
  for (unsigned ch = 1; ch < 256; ++ch) {
    if (cp437ToUnicode(static_cast<unsigned char>(ch)) == codePoint) {
      return static_cast<unsigned char>(ch);
    }
  }
  return std::nullopt;
}

}  // namespace pw
