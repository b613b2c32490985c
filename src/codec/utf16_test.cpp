// Tests of the UTF-16 and UTF-8 conversion of names: the forms written out by hand.
#include "codec/utf16.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Checks both conversions against byte strings written by hand, so an error shared by the two
// directions can't cancel itself out. The first test runs each row both ways, lone surrogates
// included; the second feeds malformed bytes to utf16FromUtf8 only, since the replacement
// character doesn't lead back to them.
TEST(Utf16, NamesBothWays) {
  struct Case {
    const char* what;
    std::u16string units;
    std::string utf8;
  };
  const Case cases[] = {
      {"ASCII", u"C:\\SF\\PNLWRT.CFG", "C:\\SF\\PNLWRT.CFG"},
      {"Latin-1", u"B\u00DCCHER",
       "B\xC3\x9C"
       "CHER"},
      {"Polish", u"\u0141\u00D3D\u0179",
       "\xC5\x81\xC3\x93"
       "D\xC5\xB9"},
      {"Greek and Cyrillic", u"\u03A3\u0424", "\xCE\xA3\xD0\xA4"},
      {"a pair of surrogates", u"\xD83D\xDCC1", "\xF0\x9F\x93\x81"},
      {"an unpaired high surrogate", std::u16string(u"a") + char16_t(0xD800) + u"b",
       "a\xED\xA0\x80"
       "b"},
      {"an unpaired low surrogate at the end", std::u16string(u"x") + char16_t(0xDFFF),
       "x\xED\xBF\xBF"},
      {"two high surrogates", std::u16string{char16_t(0xD800), char16_t(0xDBFF)},
       "\xED\xA0\x80\xED\xAF\xBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf8FromUtf16(c.units), c.utf8);
    EXPECT_EQ(utf16FromUtf8(c.utf8), c.units);
  }
}

TEST(Utf16, BytesOfNoSequenceBecomeReplacementCharacters) {
  struct Case {
    const char* what;
    std::string bytes;
    std::u16string units;
  };
  // Expect one U+FFFD for each rejected byte, not one per sequence. F4 90 80 80 decodes to
  // 0x110000, so F4 is replaced, and the three bytes left can't start a sequence either.
  const Case cases[] = {
      {"a lone continuation byte",
       "a\x80"
       "b",
       u"a\uFFFDb"},
      {"an overlong NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"an overlong slash", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"a sequence cut short", "\xE2\x82", u"\uFFFD\uFFFD"},
      {"a sequence cut by ASCII",
       "\xE2"
       "A",
       u"\uFFFDA"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"no lead byte at all", "\xFF", u"\uFFFD"},
      {"code page 437 bytes", "\x8E\x99", u"\uFFFD\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(utf16FromUtf8(c.bytes), c.units);
  }
}

}  // namespace
}  // namespace pw
