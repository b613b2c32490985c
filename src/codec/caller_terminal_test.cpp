// The caller's terminal: wrap at the 80th column, scrolling, the lead line, colours and
// the sequences that draw nothing, against screens written out by hand.
#include "codec/caller_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace pw {
namespace {

// Row `r` as text, trailing spaces dropped.
std::string text(const CallerScreen& screen, std::size_t r) {
  std::string out;
  for (const Cell& cell : screen.rows[r]) out += static_cast<char>(cell.ch);
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

TEST(CallerTerminalTest, ScreensLeftByTheBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    int rows;
    std::vector<std::string> want;  // every row, top first
    int cursorRow;
    int cursorCol;
    std::size_t scrolled;
  };
  const std::string full(80, 'x');
  const Case cases[] = {
      {"the 80th column moves to the next row at once, so its CR LF leaves a blank row",
       full + "\r\nA",
       4,
       {full, "", "A", ""},
       2,
       1,
       0},
      {"79 columns and CR LF leave no blank row",
       full.substr(1) + "\r\nA",
       3,
       {full.substr(1), "A", ""},
       1,
       1,
       0},
      {"lines past the last row scroll the top away",
       "1\r\n2\r\n3\r\n4",
       3,
       {"2", "3", "4"},
       2,
       1,
       1},
      {"a last line end scrolls once more", "1\r\n2\r\n3\r\n4\r\n", 3, {"3", "4", ""}, 2, 0, 2},
      {"a wrap on the last row scrolls", "1\r\n2\r\n" + full, 3, {"2", full, ""}, 2, 0, 1},
      {"the lead line clears, draws nothing and counts from the clear",
       "a\r\nb\r\nc\r\nd\x0c\x02\x03\r\nA",
       3,
       {"", "A", ""},
       1,
       1,
       0},
      {"LF keeps the column, CR goes back", "ab\ncd\rX", 3, {"ab", "X cd", ""}, 1, 1, 0},
      {"BS, TAB and other control bytes",
       "ab\x08"
       "c\tT\x01\x07\x1a"
       "d",
       1,
       {"ac      Td"},
       0,
       10,
       0},
      {"escape sequences other than colours draw nothing",
       "\x1b[2JA\x1b"
       "7B\x1b[?25lC\x1b[1;1HD\x1b",
       1,
       {"ABCD"},
       0,
       4,
       0},
      {"a byte that breaks a sequence is read as text", "\x1b[1\x02;X", 1, {";X"}, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CallerScreen screen = typeToCaller(c.bytes, c.rows);
    ASSERT_EQ(screen.rows.size(), c.want.size());
    for (std::size_t r = 0; r < c.want.size(); ++r) EXPECT_EQ(text(screen, r), c.want[r]) << r;
    EXPECT_EQ(screen.cursorRow, c.cursorRow);
    EXPECT_EQ(screen.cursorCol, c.cursorCol);
    EXPECT_EQ(screen.scrolledAway, c.scrolled);
  }
}

TEST(CallerTerminalTest, TheLineTheTopRowShows) {
  const std::string full(80, 'x');
  struct Case {
    std::string bytes;
    int rows;
    std::size_t scrolled;
    std::size_t topLine;
  };
  const Case cases[] = {
      {"0\r\n1\r\n2\r\n3", 2, 2, 2},
      // Line 0 fills rows 0 and 1 (the wrap), so line 1 is on row 2.
      {full + "\r\n1\r\n2", 2, 2, 1},
      // The clear starts the count again.
      {"a\r\nb\r\nc\x0c"
       "0\r\n1\r\n2",
       2, 1, 1},
      {"0\r\n1", 3, 0, 0},
  };
  for (const Case& c : cases) {
    const CallerScreen screen = typeToCaller(c.bytes, c.rows);
    EXPECT_EQ(screen.scrolledAway, c.scrolled) << c.bytes;
    EXPECT_EQ(screen.topLine, c.topLine) << c.bytes;
  }
}

TEST(CallerTerminalTest, ColoursAsTheSgrStringsGiveThem) {
  const CallerScreen screen = typeToCaller(
      "\x1b[1;34;44mA\x1b[0;30;47mB\x1b[0mC\x1b[1;31mD\x1b[22mE\x1b[mF\x1b[33;5;41mG"
      "\x1b[39;49mH\x1b[45m\r\n",
      2);
  struct Want {
    unsigned char fg;
    unsigned char bg;
  };
  // PC palette: blue 1, red 4, magenta 5, brown 6, grey 7, bright +8.
  const Want want[] = {{9, 1}, {0, 7}, {7, 0}, {12, 0}, {4, 0}, {7, 0}, {6, 4}, {7, 0}};
  for (std::size_t c = 0; c < std::size(want); ++c) {
    EXPECT_EQ(screen.rows[0][c].fg, want[c].fg) << c;
    EXPECT_EQ(screen.rows[0][c].bg, want[c].bg) << c;
  }
  // The blank of a row scrolled in or cleared takes the background then in force.
  const CallerScreen scrolled = typeToCaller("\x1b[44m1\r\n2\r\n", 2);
  EXPECT_EQ(scrolled.rows[1][0], (Cell{' ', 7, 1}));
  EXPECT_EQ(scrolled.rows[0][1], (Cell{' ', 7, 0}));
}

}  // namespace
}  // namespace pw
