// Bytes from terminals to keys: plain bytes, UTF-8 characters, and the special keys in
// the xterm, VT220 and Linux-console forms.
#include "codec/key_decode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

std::string scan(unsigned char code) {
  return std::string{'\0', static_cast<char>(code)};
}

// Decodes all of `bytes` as a device does: what is complete at once, then the rest once
// the escape wait has passed.
std::vector<std::string> decodeAll(std::string bytes, bool utf8) {
  std::vector<KeyEvent> keys;
  takeKeys(bytes, keys, utf8, false);
  takeKeys(bytes, keys, utf8, true);
  EXPECT_EQ(bytes, "") << "everything is taken in the end";
  std::vector<std::string> texts;
  for (const KeyEvent& key : keys) texts.push_back(keyText(key));
  return texts;
}

TEST(KeyDecodeTest, SpecialKeysInEveryForm) {
  struct Case {
    const char* bytes;
    unsigned char code;
  };
  const Case cases[] = {
      // Arrows: xterm normal and application mode, with a modifier.
      {"\x1b[A", kScanUp},
      {"\x1b[B", kScanDown},
      {"\x1b[C", kScanRight},
      {"\x1b[D", kScanLeft},
      {"\x1bOA", kScanUp},
      {"\x1bOB", kScanDown},
      {"\x1bOC", kScanRight},
      {"\x1bOD", kScanLeft},
      {"\x1b[1;5A", kScanUp},
      // Home and End: xterm, application mode, VT220, rxvt.
      {"\x1b[H", kScanHome},
      {"\x1b[F", kScanEnd},
      {"\x1bOH", kScanHome},
      {"\x1bOF", kScanEnd},
      {"\x1b[1~", kScanHome},
      {"\x1b[4~", kScanEnd},
      {"\x1b[7~", kScanHome},
      {"\x1b[8~", kScanEnd},
      // Editing keys (VT220 form, shared by xterm and the Linux console).
      {"\x1b[2~", kScanInsert},
      {"\x1b[3~", kScanDelete},
      {"\x1b[5~", kScanPageUp},
      {"\x1b[6~", kScanPageDown},
      // F1-F4: xterm SS3, VT220, Linux console; F5 in VT220 and Linux-console forms.
      {"\x1bOP", 0x3B},
      {"\x1bOQ", 0x3C},
      {"\x1bOR", 0x3D},
      {"\x1bOS", 0x3E},
      {"\x1b[11~", 0x3B},
      {"\x1b[12~", 0x3C},
      {"\x1b[13~", 0x3D},
      {"\x1b[14~", 0x3E},
      {"\x1b[[A", 0x3B},
      {"\x1b[[B", 0x3C},
      {"\x1b[[C", 0x3D},
      {"\x1b[[D", 0x3E},
      {"\x1b[[E", 0x3F},
      {"\x1b[15~", 0x3F},
      {"\x1b[1;2P", 0x3B},
      // F6-F12, the same in all three.
      {"\x1b[17~", 0x40},
      {"\x1b[18~", 0x41},
      {"\x1b[19~", 0x42},
      {"\x1b[20~", 0x43},
      {"\x1b[21~", 0x44},
      {"\x1b[23~", kScanF11},
      {"\x1b[24~", kScanF12},
      {"\x1b[15;5~", 0x3F},
      // Shift-Tab and the keypad's 5, so that they too count as "any key".
      {"\x1b[Z", kScanShiftTab},
      {"\x1b[E", kScanKeypadCentre},
      {"\x1b[G", kScanKeypadCentre},
      {"\x1bOE", kScanKeypadCentre},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    const std::string bytes = std::string(c.bytes) + "x";
    const DecodedKey decoded = decodeKey(bytes, true, false);
    EXPECT_FALSE(decoded.needsMore);
    ASSERT_TRUE(decoded.key.has_value());
    EXPECT_EQ(keyText(*decoded.key), scan(c.code));
    EXPECT_EQ(decoded.length, bytes.size() - 1) << "the key after it is left alone";
  }
}

TEST(KeyDecodeTest, BytesAndCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"digits and letters", "5y 7", true, {"5", "y", " ", "7"}},
      {"Enter, Backspace, Ctrl-Z", "\r\x7f\x1a", true, {"\r", "\x7f", "\x1a"}},
      {"NUL is Ctrl-@", std::string(1, '\0'), true, {scan(kScanCtrlAt)}},
      {"UTF-8 character code page 437 holds", "\xc3\xa9\xe2\x94\x80", true, {"\x82", "\xc4"}},
      {"UTF-8 character it does not hold", "\xe2\x82\xac", true, {"?"}},
      {"stray continuation byte",
       "\x80"
       "a",
       true,
       {"?", "a"}},
      {"overlong form", "\xe0\x80\xaf", true, {"?"}},
      {"bytes of another character set", "\xe9", false, {"\xe9"}},
      {"lone Escape", "\x1b", true, {"\x1b"}},
      // A PC's Alt keys have no character: 0x00 and the scan code (Alt-1 is 0x78).
      {"Alt-1 to Alt-9 and Alt-0",
       "\x1b"
       "1\x1b"
       "5\x1b"
       "9\x1b"
       "0",
       true,
       {scan(0x78), scan(0x7C), scan(0x80), scan(0x81)}},
      {"Alt with a letter, either case",
       "\x1bx\x1bQ\x1b"
       "a\x1bm",
       true,
       {scan(0x2D), scan(0x10), scan(0x1E), scan(0x32)}},
      {"Escape then a character no Alt key gives", "\x1b!", true, {"\x1b", "!"}},
      {"two Escapes", "\x1b\x1b", true, {"\x1b", "\x1b"}},
      {"unfinished CSI taken as typed", "\x1b[", true, {"\x1b", "["}},
      {"unknown sequence gives no key", "\x1b[200~a", true, {"a"}},
      {"keys in a row", "1\x1b[A\x1bOP2", true, {"1", scan(kScanUp), scan(0x3B), "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeAll(c.bytes, c.utf8), c.keys);
  }
}

TEST(KeyDecodeTest, BegunSequenceAsksForMore) {
  const char* prefixes[] = {"\x1b",     "\x1b[",  "\x1bO", "\x1b[1",
                            "\x1b[1;5", "\x1b[[", "\xe2",  "\xe2\x94"};
  for (const char* prefix : prefixes) {
    SCOPED_TRACE(testing::PrintToString(std::string(prefix)));
    const DecodedKey decoded = decodeKey(prefix, true, false);
    EXPECT_TRUE(decoded.needsMore);
    EXPECT_EQ(decoded.length, 0u);
    const DecodedKey forced = decodeKey(prefix, true, true);
    EXPECT_FALSE(forced.needsMore);
    EXPECT_GT(forced.length, 0u);
  }
}

}  // namespace
}  // namespace pw
