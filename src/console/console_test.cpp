// The console operations on a model console (no terminal) and the header bar.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>

namespace pw {
namespace {

// Runs the console operations with no terminal attached, so that results can be read straight from
// the screen model, the key queue and the beep count. Rows are compared at full width, which means
// that stray characters to the right of the expected text fail a test too. Cell and row lookups
// count from 1, while the cursor fields count from 0, hence the + 1 in some checks.
std::string padded(std::string_view text) {
  std::string row(text);
  row.resize(kScreenWidth, ' ');
  return row;
}

TEST(ConsoleTest, HeaderBarTitleNoticeCursorAndColours) {
  Console console;
  // Puts text on the screen first, so the blank cells expected below row 2 prove that drawHeader
  // clears.
  printLine(console, "left over from before");
  drawHeader(console);
  EXPECT_EQ(rowText(console.screen, 1), padded(kTitleLine));
  EXPECT_EQ(rowText(console.screen, 2), padded(kNoticeLine));
  for (int row = 1; row <= kScreenHeight; ++row) {
    const unsigned char fg = row <= 2 ? 0 : 7;
    const unsigned char bg = row <= 2 ? 7 : 0;
    for (int col = 1; col <= kScreenWidth; ++col) {
      const Cell& cell = cellAt(console.screen, row, col);
      ASSERT_EQ(cell.fg, fg) << "row " << row << " col " << col;
      ASSERT_EQ(cell.bg, bg) << "row " << row << " col " << col;
      if (row > 2) {
        ASSERT_EQ(cell.ch, ' ') << "row " << row << " col " << col;
      }
    }
  }
  // Index 2 is the third row, just under the bar, where the next output belongs.
  EXPECT_EQ(console.screen.cursorRow, 2);
  EXPECT_EQ(console.screen.cursorCol, 0);
  EXPECT_EQ(console.screen.fg, 7);
  EXPECT_EQ(console.screen.bg, 0);
  // A text of 80 characters would wrap by itself, and its line end would then skip a row and push
  // the notice out of the bar.
  EXPECT_LE(kNoticeLine.size(), 79u);
  EXPECT_LE(kTitleLine.size(), 79u);
}

TEST(ConsoleTest, PrintLineEndsTheRow) {
  struct Case {
    const char* name;
    std::string text;
    int cursorRow;  // 1-based after printLine from row 1
  };
  // With 80 characters the cursor has already wrapped to row 2 when the line end arrives, which
  // moves it on to row 3 and leaves row 2 empty.
  const Case cases[] = {
      {"empty text", "", 2},
      {"short text", "Please Choose:", 2},
      {"80 characters leave an empty row", std::string(80, '-'), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Console console;
    clearScreen(console);
    printLine(console, c.text);
    EXPECT_EQ(console.screen.cursorRow + 1, c.cursorRow);
    EXPECT_EQ(console.screen.cursorCol, 0);
    EXPECT_EQ(rowText(console.screen, 1), padded(c.text));
    EXPECT_EQ(rowText(console.screen, c.cursorRow), padded(""));
  }
}

TEST(ConsoleTest, PrintTextContinuesOnTheSameRow) {
  Console console;
  clearScreen(console);
  printText(console, "Reading PNLWRT.CFG file.");
  printLine(console, " - Okay!");
  EXPECT_EQ(rowText(console.screen, 1), padded("Reading PNLWRT.CFG file. - Okay!"));
}

TEST(ConsoleTest, MoveCursorAndSetColour) {
  Console console;
  printLine(console, "x");
  moveCursor(console, 1, 1);
  setColour(console, 0, 7);
  // Overwrites the "x" in the new colours. The cell beside it was not printed to and must still be
  // 7 on 0.
  printText(console, "y");
  EXPECT_EQ(cellAt(console.screen, 1, 1), (Cell{'y', 0, 7}));
  EXPECT_EQ(cellAt(console.screen, 1, 2), (Cell{' ', 7, 0})) << "setColour changes no cell";
}

TEST(ConsoleTest, KeysOfAModelConsole) {
  Console console;
  EXPECT_EQ(pollKey(console), "") << "nothing pending";
  EXPECT_EQ(waitKey(console), std::nullopt) << "no key can come";
  // The length is given because the key starts with a NUL byte, at which a plain C string would
  // end. Its second byte, ';', is 0x3B, the scan code of F1.
  console.pendingKeys = {"5", std::string("\0;", 2), "y"};
  EXPECT_EQ(pollKey(console), "5");
  EXPECT_EQ(waitKey(console), std::string("\0;", 2));
  // One key, "y", is still queued here, so the empty queue afterwards is the work of pause and not
  // of the reads above.
  pause(console, 2);
  EXPECT_TRUE(console.pendingKeys.empty()) << "pause discards keys typed ahead";
  EXPECT_EQ(pollKey(console), "");
}

TEST(ConsoleTest, BeepCountsAndLeavesTheScreen) {
  Console console;
  clearScreen(console);
  // A copy, not a reference, so that a change made by beep would show in the comparison.
  const Screen before = console.screen;
  beep(console);
  beep(console);
  EXPECT_EQ(console.beepCount, 2);
  EXPECT_EQ(console.screen.rows, before.rows);
}

}  // namespace
}  // namespace pw
