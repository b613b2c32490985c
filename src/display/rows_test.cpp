// The access filter, the command and door cells, and the pairing into rows.
#include "display/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}
std::string dots(std::size_t n) {
  return std::string(n, '.');
}

// A command cell written out: one space, the text, spaces up to 32.
std::string cmdCell(std::string_view text) {
  // The text may have at most 31 characters, or the unsigned subtraction wraps around. "R" gives 1
  // + 1 + 30 = 32.
  return " " + std::string(text) + spaces(kCellWidth - 1 - text.size());
}

// The third field, the key, stays empty: command cells do not show it.
MenuEntry cmd(std::string text, std::string level) {
  return {std::move(text), std::move(level), ""};
}
MenuEntry door(std::string text, std::string level, std::string key) {
  return {std::move(text), std::move(level), std::move(key)};
}
// Its level of 1 lets it pass the filter for level 1 and up, so it takes a place in the pairing
// although it shows nothing.
MenuEntry filler() {
  return {std::string(FILLER_MARK), "1", ""};
}
// An ordinary door entry to the code under test, as is quit(): both are filtered and paired like
// the rest, and the tests add them after the other doors.
MenuEntry goodbye() {
  return door("Goodbye and Log Off", "1", "G");
}
MenuEntry quit() {
  return door("Quit to Main Menu", "1", "Q");
}

const AreaSpec& sysop() {
  return areaSpec(MenuArea::Sysop);
}
// Cells of this area keep 30 characters of a text, where Sysop, Main and Files keep 29. The width
// cases below rest on that difference.
const AreaSpec& message() {
  return areaSpec(MenuArea::Message);
}

// Filtering comes before pairing. At level 20 "Setup" (50) is left out and "Logs" moves up beside
// "Users". At 50 all four are selected, and the filler becomes the blank right cell of "Logs". At
// 5 the filler is the one entry selected, and as a left cell it gives no row.
TEST(CommandRows, WorkedExampleForSysopLevels) {
  const std::vector<MenuEntry> entries = {cmd("Users", "10"), cmd("Setup", "50"), cmd("Logs", "20"),
                                          filler()};
  const struct {
    const char* level;
    std::vector<DisplayRow> rows;
  } cases[] = {
      {"5", {}},
      {"20", {" Users" + spaces(26) + " Logs" + spaces(27)}},
      {"50", {cmdCell("Users") + cmdCell("Setup"), cmdCell("Logs") + spaces(32)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("level ") + c.level);
    EXPECT_EQ(buildCommandRows(entries, c.level, sysop()), c.rows);
  }
}

TEST(CommandRows, CellsCutToTheAreaWidth) {
  // Forty different characters, so that a cut one place too early or too late shows in the
  // comparison. Character 30 is "J", which Message keeps and the others lose.
  const std::string forty = "0123456789abcdefghijABCDEFGHIJ!@#$%^&*()";
  const std::string thirty = forty.substr(0, 30);
  const struct {
    const AreaSpec* spec;
    std::string text;
    // The whole left cell, 32 bytes: 1 + 29 + 2 where the text is cut at 29, 1 + 30 + 1 where it
    // is cut at 30.
    std::string cell;
  } cases[] = {
      {&sysop(), "Hello", " Hello" + spaces(26)},
      {&sysop(), thirty, " " + forty.substr(0, 29) + spaces(2)},
      {&sysop(), forty, " " + forty.substr(0, 29) + spaces(2)},
      {&message(), thirty, " " + thirty + spaces(1)},
      {&message(), forty, " " + thirty + spaces(1)},
      {&areaSpec(MenuArea::Main), forty, " " + forty.substr(0, 29) + spaces(2)},
      {&areaSpec(MenuArea::Files), forty, " " + forty.substr(0, 29) + spaces(2)},
      // 0x84 followed by more is an ordinary text, not the filler.
      {&sysop(), "\x84x", " \x84x" + spaces(29)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.spec->areaName) + " text of " + std::to_string(c.text.size()));
    // The second entry fills the right cell, so a left cell of the wrong length would push "R" out
    // of its column.
    const auto rows = buildCommandRows({cmd(c.text, "1"), cmd("R", "1")}, "1", *c.spec);
    // ASSERT leaves the test when the count is wrong, before rows[0] is read from what may be an
    // empty list.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], c.cell + cmdCell("R"));
    EXPECT_EQ(rows[0].size(), 2 * kCellWidth);
  }
}

TEST(CommandRows, ABlankLeftCellDropsThePairAndABlankRightCellIsSpaces) {
  const struct {
    const char* name;
    MenuEntry blank;
  } blanks[] = {
      {"empty text", cmd("", "1")}, {"filler", filler()}, {"only spaces", cmd("   ", "1")}};
  for (const auto& b : blanks) {
    SCOPED_TRACE(b.name);
    // "Partner" is lost along with the blank to its left; it does not move over to take the free
    // cell.
    EXPECT_EQ(buildCommandRows({b.blank, cmd("Partner", "1")}, "1", sysop()),
              std::vector<DisplayRow>{});
    // On the right the same entry costs nothing but its own cell, which is filled with 32 spaces
    // to keep the row at full width.
    EXPECT_EQ(buildCommandRows({cmd("Left", "1"), b.blank}, "1", sysop()),
              std::vector<DisplayRow>{cmdCell("Left") + spaces(32)});
  }
}

// "10.0" equals 10, "1E2" is 100 and an empty level counts as 0. An entry whose level equals the
// caller's is selected: "-5" sees "Neg", and "100" sees "Hundred". At "10.0" three entries remain,
// so "Zero" stands alone in the second row.
TEST(CommandRows, SelectionComparesLevelsAsNumbers) {
  const std::vector<MenuEntry> entries = {cmd("Ten", "10"), cmd("Neg", "-5"), cmd("Hundred", "1E2"),
                                          cmd("Zero", "")};
  const struct {
    const char* level;
    std::vector<DisplayRow> rows;
  } cases[] = {
      {"10.0", {cmdCell("Ten") + cmdCell("Neg"), cmdCell("Zero") + spaces(32)}},
      {"-5", {cmdCell("Neg") + spaces(32)}},
      {"-6", {}},
      {"100", {cmdCell("Ten") + cmdCell("Neg"), cmdCell("Hundred") + cmdCell("Zero")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("level ") + c.level);
    EXPECT_EQ(buildCommandRows(entries, c.level, sysop()), c.rows);
  }
}

// The builder keeps repeated rows. Ending a menu at a repeat is left to the writer, so a check for
// it here would change what both sides count.
TEST(CommandRows, EqualRowsAreAllReturned) {
  const auto rows =
      buildCommandRows({cmd("A", "1"), cmd("B", "1"), cmd("A", "1"), cmd("B", "1")}, "1", sysop());
  EXPECT_EQ(rows, std::vector<DisplayRow>(2, cmdCell("A") + cmdCell("B")));
}

// The dots fill what is left: 28 less the lengths of text and key. "X" gives 28 - 1 - 1 = 26 and
// the 17 characters of "Quit to Main Menu" give 10. Texts are cut at 24, which leaves 3 dots, so
// the 30-character name ends after "Dragon".
TEST(DoorCell, DotLeaderRightAlignsTheText) {
  const std::string thirty = "Legend of the Red Dragon Delux";
  const struct {
    std::string text;
    std::string key;
    std::string cell;
  } cases[] = {
      {"X", "A", " (A)" + dots(26) + "X "},
      {"Quit to Main Menu", "Q", " (Q)" + dots(10) + "Quit to Main Menu "},
      {"Goodbye and Log Off", "G", " (G)" + dots(8) + "Goodbye and Log Off "},
      {thirty.substr(0, 24), "B", " (B)" + dots(3) + thirty.substr(0, 24) + " "},
      {thirty, "C", " (C)" + dots(3) + thirty.substr(0, 24) + " "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text of " + std::to_string(c.text.size()));
    const std::string cell = renderDoorCell({c.text, "1", c.key});
    EXPECT_EQ(cell, c.cell);
    EXPECT_EQ(cell.size(), kCellWidth);
  }
}

// The expected rows are put together with renderDoorCell, so this checks which doors meet in a row
// and not how a cell looks; the test above covers that.
TEST(DoorRows, PairingOfTheSelectedDoors) {
  const std::string a = renderDoorCell(door("Alpha", "1", "A"));
  const std::string b = renderDoorCell(door("Bravo", "1", "B"));
  const std::string c = renderDoorCell(door("Charlie", "1", "C"));
  const std::string g = renderDoorCell(goodbye());
  const std::string q = renderDoorCell(quit());
  const struct {
    const char* name;
    std::vector<MenuEntry> doors;
    std::vector<DisplayRow> rows;
  } cases[] = {
      {"three doors, all usable",
       {door("Alpha", "1", "A"), door("Bravo", "1", "B"), door("Charlie", "1", "C"), goodbye(),
        quit(), filler()},
       {a + b, c + g, q + spaces(32)}},
      {"two doors, one usable",
       {door("Alpha", "5", "A"), door("Bravo", "50", "B"), goodbye(), quit()},
       {a + g, q + spaces(32)}},
      {"four doors, first and third usable",
       {door("Alpha", "5", "A"), door("Bravo", "50", "B"), door("Charlie", "10", "C"),
        door("Delta", "11", "D"), goodbye(), quit()},
       {a + c, g + q}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(buildDoorRows(k.doors, "10"), k.rows);
  }
}

// Unlike a command, a door with a text of spaces still shows its key and so keeps its row, even on
// the left. An empty text or the filler mark blanks the whole cell, key included.
TEST(DoorRows, BlankSlots) {
  const std::string g = renderDoorCell(goodbye());
  const struct {
    const char* name;
    MenuEntry entry;
    bool blank;
  } cases[] = {{"empty text", door("", "1", "A"), true},
               {"text 0x84", door("\x84", "1", "A"), true},
               {"filler", filler(), true},
               {"only spaces", door("  ", "1", "A"), false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string cell = k.blank ? spaces(32) : renderDoorCell(k.entry);
    // Each entry is tried on both sides, because a blank one drops the pair on the left but leaves
    // spaces on the right.
    EXPECT_EQ(buildDoorRows({k.entry, goodbye()}, "1"),
              k.blank ? std::vector<DisplayRow>{} : std::vector<DisplayRow>{cell + g});
    EXPECT_EQ(buildDoorRows({goodbye(), k.entry}, "1"), std::vector<DisplayRow>{g + cell});
  }
}

// Level 0 is below the 1 that goodbye, quit and the filler carry, so nothing is selected and there
// is no pair to build.
TEST(DoorRows, LevelBelowEveryDoorGivesNoRows) {
  EXPECT_EQ(buildDoorRows({door("Alpha", "1", "A"), goodbye(), quit(), filler()}, "0"),
            std::vector<DisplayRow>{});
}

// 24 doors and the two closing entries make 26, which is 13 pairs. As 24 is even, goodbye and quit
// share the last row; with an odd number of doors before them they would be split over two.
TEST(DoorRows, AllTwentyFourDoorsGiveThirteenRows) {
  std::vector<MenuEntry> doors;
  for (char key : kDoorKeys)
    doors.push_back(door(std::string("Door ") + key, "1", std::string(1, key)));
  doors.push_back(goodbye());
  doors.push_back(quit());
  const auto rows = buildDoorRows(doors, "1");
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows.back(), renderDoorCell(goodbye()) + renderDoorCell(quit()));
}

}  // namespace
}  // namespace pw
