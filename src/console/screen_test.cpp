// The output rule of the screen model: what each kind of byte does to cells and cursor.
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace pw {
namespace {

// One row of the table: where the cursor starts, the text, and what must hold afterwards.
// `rowStart` is compared as a prefix, so its trailing space checks that the cell after the text
// stayed blank.
struct OutputCase {
  const char* name;
  int startRow;  // 1-based cursor before the text
  int startCol;
  std::string text;
  int row;  // a row to check, 1-based, and its expected start
  std::string rowStart;
  int cursorRow;  // 1-based cursor after the text
  int cursorCol;
  // Rows expected to scroll off, checked against both the growth of `rowsGone` and the rows
  // collected.
  std::size_t scrolled;
};

TEST(ScreenTest, OutputRule) {
  const std::string eighty(80, 'x');
  // The case with a NUL gives explicit lengths, as a plain literal would end at the NUL. Column 80
  // of the last row: A fills column 79, B fills column 80 and wraps at once, so the screen
  // scrolls, AB is found on row 24 and the cursor stands at 25, 1.
  const OutputCase cases[] = {
      {"plain text", 1, 1, "AB", 1, "AB ", 1, 3, 0},
      {"CR returns to column 1", 1, 1, "AB\rC", 1, "CB ", 1, 2, 0},
      {"LF goes down without returning", 1, 1, "A\nB", 2, " B ", 2, 3, 0},
      {"CR LF", 3, 5, "A\r\nB", 4, "B ", 4, 2, 0},
      {"BS moves left", 1, 1, "AB\bC", 1, "AC ", 1, 3, 0},
      {"BS stops at column 1", 1, 1, "\b\bA", 1, "A ", 1, 2, 0},
      {"80 characters wrap to the next row", 1, 1, eighty, 1, eighty, 2, 1, 0},
      {"81st character lands on the next row", 1, 1, eighty + "y", 2, "y ", 2, 2, 0},
      {"other control bytes fill cells", 1, 1, std::string("\x1b\a\t\0Z", 5), 1,
       std::string("\x1b\a\t\0Z ", 6), 1, 6, 0},
      {"LF on the last row scrolls", 25, 1, "A\nB", 25, " B ", 25, 3, 1},
      {"column 80 of the last row scrolls", 25, 79, "AB", 24, std::string(78, ' ') + "AB", 25, 1,
       1},
      {"CR LF LF from the last row scrolls twice", 25, 1, "A\r\n\r\nB", 23, "A ", 25, 2, 2},
  };
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    clearCells(screen);
    screen.cursorRow = c.startRow - 1;
    screen.cursorCol = c.startCol - 1;
    std::vector<ScreenRow> scrolledOff;
    // `clearCells` has already added a screenful to `rowsGone`, so only the difference from here
    // counts.
    const std::uint64_t goneBefore = screen.rowsGone;
    putText(screen, c.text, &scrolledOff);
    EXPECT_EQ(screen.rowsGone - goneBefore, c.scrolled);
    EXPECT_EQ(rowText(screen, c.row).substr(0, c.rowStart.size()), c.rowStart);
    EXPECT_EQ(screen.cursorRow + 1, c.cursorRow);
    EXPECT_EQ(screen.cursorCol + 1, c.cursorCol);
    EXPECT_EQ(scrolledOff.size(), c.scrolled);
  }
}

TEST(ScreenTest, ScrollPushesTopRowAndBlanksBottomInCurrentColours) {
  Screen screen;
  clearCells(screen);
  putText(screen, "top\r\nsecond");
  screen.cursorRow = 24;
  screen.cursorCol = 0;
  putText(screen, "bottom");
  // The colours change before the line feed, so the row that scrolls in must take the new ones
  // while the rows moved up keep theirs.
  screen.fg = 0;
  screen.bg = 7;
  std::vector<ScreenRow> scrolledOff;
  putText(screen, "\n", &scrolledOff);
  ASSERT_EQ(scrolledOff.size(), 1u);
  EXPECT_EQ(scrolledOff[0][0].ch, 't');
  EXPECT_EQ(rowText(screen, 1).substr(0, 7), "second ");
  EXPECT_EQ(rowText(screen, 24).substr(0, 7), "bottom ");
  EXPECT_EQ(cellAt(screen, 25, 1), (Cell{' ', 0, 7}));
  EXPECT_EQ(cellAt(screen, 24, 1), (Cell{'b', 7, 0}));
}

TEST(ScreenTest, CellsKeepTheColoursTheyWereWrittenIn) {
  Screen screen;
  clearCells(screen);
  screen.fg = 0;
  screen.bg = 7;
  putText(screen, "A");
  screen.fg = 7;
  screen.bg = 0;
  putText(screen, "B");
  EXPECT_EQ(cellAt(screen, 1, 1), (Cell{'A', 0, 7}));
  EXPECT_EQ(cellAt(screen, 1, 2), (Cell{'B', 7, 0}));
  // Never written by `putText`, so it still has the colours of the clear.
  EXPECT_EQ(cellAt(screen, 1, 3), (Cell{' ', 7, 0}));
}

TEST(ScreenTest, ClearFillsCurrentColoursAndHomesCursor) {
  Screen screen;
  // Leaves the cursor at row 1, column 4 (0-based), so that the homing below is a real change.
  putText(screen, "junk\r\nmore");
  screen.fg = 0;
  screen.bg = 7;
  const std::uint64_t goneBefore = screen.rowsGone;
  clearCells(screen);
  EXPECT_EQ(screen.rowsGone - goneBefore, static_cast<std::uint64_t>(kScreenHeight));
  EXPECT_EQ(screen.cursorRow, 0);
  EXPECT_EQ(screen.cursorCol, 0);
  for (int r = 1; r <= kScreenHeight; ++r) {
    // ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
    for (int c = 1; c <= kScreenWidth; ++c) ASSERT_EQ(cellAt(screen, r, c), (Cell{' ', 0, 7}));
  }
}

}  // namespace
}  // namespace pw
