// Code page 437 glyphs in UTF-8 and ASCII, and the way back from typed characters.
#include "codec/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace pw {
namespace {

// Checks the code page 437 tables from two sides: sample bytes pin exact UTF-8 and ASCII results,
// and a sweep over the nonzero bytes checks what must hold for each of them. Both tests collect a
// glyph in a fresh string, since the function under test appends to what is there.
std::string utf8Of(unsigned char ch) {
  std::string out;
  appendCp437Utf8(out, ch);
  return out;
}

TEST(Cp437Test, Samples) {
  struct Case {
    unsigned char ch;
    const char* utf8;
    char ascii;
  };
  const Case cases[] = {
      {'A', "A", 'A'},       {0x00, " ", ' '},      {0x01, "\u263A", '?'}, {0x07, "\u2022", '?'},
      {0x0D, "\u266A", '?'}, {0x1B, "\u2190", '?'}, {0x7F, "\u2302", '?'}, {0x80, "\u00C7", '?'},
      {0x84, "\u00E4", '?'}, {0x9E, "\u20A7", '?'}, {0xB0, "\u2591", '#'}, {0xB1, "\u2592", '#'},
      {0xB2, "\u2593", '#'}, {0xB3, "\u2502", '|'}, {0xBA, "\u2551", '|'}, {0xBF, "\u2510", '+'},
      {0xC4, "\u2500", '-'}, {0xC5, "\u253C", '+'}, {0xC9, "\u2554", '+'}, {0xCD, "\u2550", '='},
      {0xCE, "\u256C", '+'}, {0xDA, "\u250C", '+'}, {0xDB, "\u2588", '#'}, {0xDF, "\u2580", '#'},
      {0xE1, "\u00DF", '?'}, {0xE3, "\u03C0", '?'}, {0xFE, "\u25A0", '#'}, {0xFF, "\u00A0", ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    EXPECT_EQ(utf8Of(c.ch), c.utf8);
    EXPECT_EQ(cp437Ascii(c.ch), c.ascii);
  }
}

TEST(Cp437Test, EveryByteRoundTripsAndNoneStaysAControlByte) {
  // The sweep starts at 1 because 0x00 shows as a space, and a space maps back to 0x20, so 0x00
  // cannot round-trip.
  for (int i = 1; i < 256; ++i) {
    const auto ch = static_cast<unsigned char>(i);
    SCOPED_TRACE(i);
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(ch)), ch);
    const std::string glyph = utf8Of(ch);
    // Without the cast, UTF-8 bytes from 0x80 up would compare as negative where char is signed.
    for (char b : glyph) EXPECT_GE(static_cast<unsigned char>(b), 0x20);
    // DEL lies above 0x20 and so passes the loop before this.
    EXPECT_NE(glyph, "\x7f");
    const char ascii = cp437Ascii(ch);
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7f);
  }
  // 0x00 shows blank; no glyph of the table is the null character.
  EXPECT_EQ(cp437ToUnicode(0), U' ');
  EXPECT_EQ(unicodeToCp437(0), std::nullopt);
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// A DOS name keeps its ASCII, control bytes too (only the glyphs above 0x7F change).
TEST(Cp437Test, NamesBecomeUtf8ByTheirHighBytesOnly) {
  EXPECT_EQ(utf8FromCp437Name("SOP\x82\x9B.CLR"),
            "SOP\xC3\xA9\xC2\xA2"
            ".CLR");
  EXPECT_EQ(utf8FromCp437Name("A\x1B\x7F"), "A\x1B\x7F");
  EXPECT_EQ(utf8FromCp437Name(""), "");
}

}  // namespace
}  // namespace pw
