// The invariants of the area table that the row builders and the writer rely on.
#include "display/area_table.h"

#include <gtest/gtest.h>

#include <string>

#include "display/rows.h"

namespace pw {
namespace {

// The size is tested first, so short-circuiting keeps every index below within the string.
bool isColourString(std::string_view s) {
  // ESC [ attribute ; 3x ; 4x m
  return s.size() == 10 && s[0] == '\x1b' && s[1] == '[' && (s[2] == '0' || s[2] == '1') &&
         s[3] == ';' && s[4] == '3' && s[5] >= '0' && s[5] <= '7' && s[6] == ';' && s[7] == '4' &&
         s[8] >= '0' && s[8] <= '7' && s[9] == 'm';
}

TEST(AreaTable, CommandCellsFillExactlyOneCell) {
  for (const AreaSpec& spec : kAreaTable) {
    // Doors does not follow this sum: its row gives 1 + 24 + 0 = 25.
    if (spec.isDoorArea) continue;
    // Main gives 1 + 29 + 2 = 32 and Message 1 + 30 + 1 = 32. A change to one width must be
    // balanced by the other, or the cells stop lining up inside the frame.
    EXPECT_EQ(1 + spec.cellTextWidth + spec.cellTrailSpaces, static_cast<int>(kCellWidth))
        << spec.areaName;
  }
}

TEST(AreaTable, OnlyDoorsIsTheDoorArea) {
  for (const AreaSpec& spec : kAreaTable) {
    EXPECT_EQ(spec.isDoorArea, spec.area == MenuArea::Doors) << spec.areaName;
  }
}

TEST(AreaTable, EveryColourIsATenByteSgrString) {
  for (const AreaSpec& spec : kAreaTable) {
    const ColourScheme& c = spec.colours;
    for (std::string_view colour :
         {c.frameLight, c.frameDark, c.titleFill, c.titleText, c.rowText}) {
      // The first byte is left out of the failure message so that a raw ESC does not recolour the
      // terminal showing it.
      EXPECT_TRUE(isColourString(colour)) << spec.areaName << ": " << std::string(colour.substr(1));
    }
  }
}

TEST(AreaTable, LabelsHaveTheirSeparatingBlanks) {
  for (const AreaSpec& spec : kAreaTable) {
    EXPECT_EQ(spec.titleSuffix.front(), ' ') << spec.areaName;
    EXPECT_EQ(spec.totalsLabel.back(), ' ') << spec.areaName;
  }
}

TEST(AreaTable, LookupByDigitAndByArea) {
  const struct {
    char digit;
    MenuArea area;
  } cases[] = {{'1', MenuArea::Doors},
               {'2', MenuArea::Main},
               {'3', MenuArea::Message},
               {'4', MenuArea::Files},
               {'5', MenuArea::Sysop}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("digit ") + c.digit);
    const AreaSpec* spec = findAreaByDigit(c.digit);
    // An ASSERT, not an EXPECT, because the next check dereferences the pointer.
    ASSERT_NE(spec, nullptr);
    EXPECT_EQ(spec->area, c.area);
    // Compares addresses, so both lookups must return the same row of the table, not merely equal
    // ones.
    EXPECT_EQ(&areaSpec(c.area), spec);
  }
  // '0' and '6' sit just outside the valid digits on either side.
  for (char other : {'0', '6', '9', 'a', ' ', '\0', '\x1b'}) {
    EXPECT_EQ(findAreaByDigit(other), nullptr) << "key " << static_cast<int>(other);
  }
}

}  // namespace
}  // namespace pw
