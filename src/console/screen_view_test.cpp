// The screen as terminals of 25 and 24 lines show it.
#include "console/screen_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

// The first letter of each shown row ('.' for a blank one).
std::string rowLetters(const Frame& frame) {
  std::string letters;
  // Bounded by rowCount, so the string is 25 or 24 letters long and comparing it also checks how
  // many rows are shown.
  for (int r = 0; r < frame.rowCount; ++r) {
    const Cell& cell = frame.rows[static_cast<std::size_t>(r)][0];
    letters.push_back(cell.ch == ' ' ? '.' : static_cast<char>(cell.ch));
  }
  return letters;
}

TEST(ScreenViewTest, ShortTerminalsLoseOneRow) {
  struct Case {
    const char* name;
    std::string rows;  // a letter per row from the top, '.' blank; the rest blank
    // Counted from 0, as in Screen and Frame.
    int cursorRow;
    int lines;
    std::string shown;
    int shownCursorRow;
  };
  // 25 different letters, one for each row, so no row is blank. Replacing index 10 by '.' makes
  // that the only blank row: L to Y then move up one and the cursor goes from 24 to 23.
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWXY";
  const Case cases[] = {
      {"25 lines show everything", "AB", 2, 25, "AB" + std::string(23, '.'), 2},
      {"a size unknown shows everything", "AB", 2, 0, "AB" + std::string(23, '.'), 2},
      {"the lowest blank row goes", "A.B", 5, 24, "A.B" + std::string(21, '.'), 5},
      {"a blank row above the text goes when none is below",
       full.substr(0, 10) + "." + full.substr(11), 24, 24, full.substr(0, 10) + full.substr(11),
       23},
      {"the cursor's blank row stays", full.substr(0, 24) + ".", 24, 24, full.substr(1, 23) + ".",
       23},
      {"a full screen loses its top row", full, 24, 24, full.substr(1), 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    clearCells(screen);
    for (std::size_t r = 0; r < c.rows.size(); ++r) {
      // Set directly rather than with putText, so that filling the last row cannot scroll or move
      // the cursor.
      if (c.rows[r] != '.') screen.rows[r][0].ch = static_cast<unsigned char>(c.rows[r]);
    }
    screen.cursorRow = c.cursorRow;
    const Frame view = screenView(screen, c.lines);
    EXPECT_EQ(rowLetters(view), c.shown);
    // The cursor moves only when the dropped row was above it: with "A.B" and the cursor at 5, row
    // 24 goes and the cursor stays at 5.
    EXPECT_EQ(view.cursorRow, c.shownCursorRow);
  }
}

}  // namespace
}  // namespace pw
