// Case folding and shortening against hand-written results.
#include "codec/ascii_text.h"

#include <gtest/gtest.h>

#include <string>

#include "codec/fixed_names.h"

namespace pw {
namespace {

TEST(AsciiTextTest, FoldsOnlyAsciiLetters) {
  // Bytes next to the letters ('@', '[', '`', '{') and code page 437 letters stay.
  EXPECT_EQ(asciiUpper(std::string("az@[`{AZ\x82\x90"
                                   "09")),
            "AZ@[`{AZ\x82\x90"
            "09");
  EXPECT_TRUE(equalIgnoringAsciiCase("SfDoor.Mnu", "SFDOOR.MNU"));
  EXPECT_FALSE(equalIgnoringAsciiCase("SFDOOR.MNU", "SFDOOR.MN"));
  EXPECT_FALSE(equalIgnoringAsciiCase("@", "`"));  // 0x40 and 0x60 differ by the case bit
  EXPECT_FALSE(equalIgnoringAsciiCase("\x82", "\xa2"));
}

TEST(AsciiTextTest, Shortens) {
  struct Case {
    std::string text;
    std::size_t width;
    std::string end;   // shortened
    std::string path;  // shortenedPath
  };
  const Case cases[] = {
      {"SOP10.CLR", 9, "SOP10.CLR", "SOP10.CLR"},  // fits exactly
      {"SOP100.CLR", 9, "SOP100...", "...00.CLR"},
      {"ABCDEFG", 4, "A...", "...G"},
      {"ABCDEFG", 3, "...", "..."},  // no room beside the dots
      {"ABCDEFG", 2, "..", ".."},
      {"ABCDEFG", 0, "", ""},
      {"", 0, "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortened(c.text, c.width), c.end) << c.text << " in " << c.width;
    EXPECT_EQ(shortenedPath(c.text, c.width), c.path) << c.text << " in " << c.width;
  }
}

TEST(FixedNamesTest, TemporaryNamesAreToldApart) {
  EXPECT_EQ(temporaryNameOf("SOP10.CLR", 255), "SOP10.CLR.pwtmp");
  // A name at the limit gives up its end, never the suffix.
  EXPECT_EQ(temporaryNameOf("ABCDEFGHIJ", 12), "ABCDEF.pwtmp");
  EXPECT_TRUE(isTemporaryName(temporaryNameOf("ABCDEFGHIJ", 12)));
  EXPECT_TRUE(isTemporaryName("x.pwtmp"));
  EXPECT_FALSE(isTemporaryName(".pwtmp"));  // the suffix alone is some other file
  EXPECT_FALSE(isTemporaryName("SOP10.pwtmp.CLR"));
  EXPECT_FALSE(isTemporaryName("SOP10.CLR"));
}

}  // namespace
}  // namespace pw
