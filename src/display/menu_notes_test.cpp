// Tests of the notes on cut texts and on key clashes shared by levels, with the cell
// widths of the area table written out by hand.
#include "display/menu_notes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bbsdata/field_reader.h"
#include "bbsdata/menu_readers.h"
#include "display/display_writer.h"

namespace pw {
namespace {

// Parses `bytes` with the reader that fits the area's kind and returns the finished note texts in
// file order. The name in each note is the spec's own source file, which is why the expected texts
// start with SFMAIN.MNU, SFMSG.MNU or SFDOOR.MNU.
std::vector<std::string> cutNotes(MenuArea area, const std::string& bytes,
                                  const std::vector<std::string>& levels) {
  FieldReader reader = makeFieldReader(bytes);
  const AreaSpec& spec = areaSpec(area);
  const MenuRead menu = spec.isDoorArea ? parseDoorMenu(reader) : parseCommandMenu(reader);
  std::vector<std::string> texts;
  for (const CutText& cut : findCutTexts(spec.sourceFile, menu, levels, spec)) {
    texts.push_back(noteText(cut));
  }
  return texts;
}

// 29 and 30 bytes: the first fits every command cell, the second only the Message area's.
const std::string k29 = "(M)essage Areas and a very lo";
// One byte past k29, so the pair sits on either side of the 29-byte limit, and this one exactly
// fills the 30-byte cell.
const std::string k30 = "(M)essage Areas and a very lon";
const std::string kLong = "(M)essage Areas and a very long name";

TEST(CutTextNotes, TextsLongerThanTheirCell) {
  const std::string menu = "M," + k29 + ",GOTO,10,\r\n" + "N," + k30 + ",GOTO,10,\r\n" + "L," +
                           kLong + ",GOTO,50,\r\n" + "H," + kLong + ",GOTO,255,\r\n";
  EXPECT_EQ(cutNotes(MenuArea::Main, menu, {"10", "50"}),
            (std::vector<std::string>{
                "SFMAIN.MNU line 2: the text \"(M)essage Areas and a very lon\" is longer than "
                "its cell and is shown as \"(M)essage Areas and a very lo\".",
                "SFMAIN.MNU line 3: the text \"(M)essage Areas and a very long name\" is longer "
                "than its cell and is shown as \"(M)essage Areas and a very lo\"."}));
  EXPECT_EQ(cutNotes(MenuArea::Message, menu, {"10"}), std::vector<std::string>{});
  EXPECT_EQ(cutNotes(MenuArea::Message, menu, {"100"}),
            (std::vector<std::string>{
                "SFMSG.MNU line 3: the text \"(M)essage Areas and a very long name\" is longer "
                "than its cell and is shown as \"(M)essage Areas and a very lon\"."}));
  // The door text has 26 bytes and its cell keeps 24. The note quotes the entry's text alone,
  // without the key in parentheses that callers see before it.
  EXPECT_EQ(cutNotes(MenuArea::Doors, "Galactic Trade Wars Deluxe,LEVEL=10\r\nShort,LEVEL=10\r\n",
                     {"10"}),
            (std::vector<std::string>{
                "SFDOOR.MNU line 1: the text \"Galactic Trade Wars Deluxe\" is longer than its "
                "cell and is shown as \"Galactic Trade Wars Delu\"."}));
}

TEST(SharedKeyClashes, OneNoteForEveryLevelThatMeetsTheSameClash) {
  const std::vector<std::string> both = {"(M)essage Areas", "(M)ain Menu Again"};
  const std::vector<std::string> three = {"(M)essage Areas", "(M)ain Menu Again", "(M)ail"};
  // Area and key are the same throughout, so only the list of commands tells these clashes apart.
  // Level 255 comes after the differing clash of level 100, yet must join the group of 20 and 50,
  // which keeps its place as the first met.
  const std::vector<KeyClash> clashes = {{"20", "Main", 'M', both},
                                         {"50", "Main", 'M', both},
                                         {"100", "Main", 'M', three},
                                         {"255", "Main", 'M', both}};
  std::vector<std::string> texts;
  for (const SharedKeyClash& clash : shareKeyClashes(clashes)) texts.push_back(noteText(clash));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       "Levels 20, 50 and 255 see two Main commands with the key M: \"(M)essage "
                       "Areas\" and \"(M)ain Menu Again\".",
                       "Level 100 sees three Main commands with the key M: \"(M)essage Areas\", "
                       "\"(M)ain Menu Again\" and \"(M)ail\"."}));
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

// The height worked out from the lines a menu has agrees with the height a caller's
// terminal is left with, for menus that fit and menus that do not, in both forms.
TEST(TallMenuNotice, WorkedOutAsACallersTerminalDrawsIt) {
  for (const MenuArea area : {MenuArea::Main, MenuArea::Doors}) {
    const AreaSpec& spec = areaSpec(area);
    // Starts at no rows to cover the padding to ten: with ten or fewer rows written, menuHeight
    // gives 19 for Main and 20 for Doors, whose closing line adds one.
    for (std::size_t count = 0; count <= 40; ++count) {
      SCOPED_TRACE(std::string(spec.areaName) + ", " + std::to_string(count) + " rows");
      std::vector<DisplayRow> rows;
      for (std::size_t i = 0; i < count; ++i) {
        // Holds no byte below 32. Together with the absence of art, this makes tallMenuNotice work
        // the height out from the row count; a control byte would make it draw the file too, and
        // the test would compare the drawing with itself.
        DisplayRow row = " Command " + std::to_string(i);
        row.resize(2 * kCellWidth, ' ');
        rows.push_back(row);
      }
      const std::string title = "Harbour Lights BBS Main Menu";
      const std::optional<TallFileNote> drawn =
          tallFileNote("MAIN255.CLR", renderDisplayFile(spec, title, rows, true));
      const std::optional<Notice> told =
          tallMenuNotice(spec, "MAIN255.CLR", "255", title, rows, {});
      // Must stop the test on a mismatch, since `told` is dereferenced below on the strength of
      // `drawn` alone.
      ASSERT_EQ(told.has_value(), drawn.has_value());
      if (drawn) {
        // Equal texts mean equal height, screen rows and count of rows scrolled away, as the note
        // spells out all three.
        EXPECT_EQ(told->detail, noteText(*drawn));
      }
    }
  }
}

}  // namespace
}  // namespace pw
