// The display file parser on a table of byte strings: cells, colours and what was left
// out; and the text forms of a parsed screen.
#include "viewer/screen_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace pw {
namespace {

// One cell a case expects, with row and column counted from 0 and colours as PC palette numbers.
// Cells a case does not list are not compared.
struct CellCheck {
  std::size_t row;
  std::size_t col;
  unsigned char ch;
  unsigned char fg;
  unsigned char bg;
};

// One input and what the parser should make of it. lines is the exact count of lines kept, which
// leaves out line ends after the last text: a clear, two silent bytes, CR LF, "AB" and CR LF make
// 2.
struct ParseCase {
  const char* name;
  std::string bytes;
  std::size_t lines;
  std::vector<CellCheck> cells;
  ViewProblems problems;
};

// Arguments follow the order of the fields in ViewProblems. cutBytes cannot be set, since the
// table's cases are parsed with truncated left false.
ViewProblems problems(std::size_t escapes, std::size_t colours, std::size_t controls,
                      std::size_t cut, bool cutLines = false) {
  ViewProblems p;
  p.unknownEscapes = escapes;
  p.unknownColours = colours;
  p.controlBytes = controls;
  p.cutCharacters = cut;
  p.cutLines = cutLines;
  return p;
}

TEST(ScreenFile, BytesGiveTheCellsATerminalShows) {
  // These 399 line feeds put the cursor on row index 399, the last one kept, so the next "E" still
  // fits. The LF after it is refused: with only line ends behind it nothing counts as cut, while
  // an "F" behind it sets cutLines.
  const std::string manyLines = std::string(kMaxViewLines - 1, '\n');
  // The colours expected are worked out by hand. In "1;33;44" the 33 is PC colour 6, bright makes
  // it 14, and 44 gives background 1; in "0;30;46" the foreground is 0 and the background 3.
  const std::vector<ParseCase> cases = {
      {"lead line shows nothing",
       "\x0c\x02\x03\r\nAB\r\n",
       2,
       {{1, 0, 'A', 7, 0}, {1, 1, 'B', 7, 0}},
       {}},
      {"colour string: bright yellow on blue", "\x1b[1;33;44mX", 1, {{0, 0, 'X', 14, 1}}, {}},
      {"the writer's colours, then a reset",
       "\x1b[0;30;46mY\x1b[0mZ\x1b[1;34;40m\xb1",
       1,
       {{0, 0, 'Y', 0, 3}, {0, 1, 'Z', 7, 0}, {0, 2, 0xB1, 9, 0}},
       {}},
      {"empty parameters reset",
       "\x1b[1;31mA\x1b[mB",
       1,
       {{0, 0, 'A', 12, 0}, {0, 1, 'B', 7, 0}},
       {}},
      {"0x0C clears the screen",
       "A\r\nB\x0c"
       "C",
       1,
       {{0, 0, 'C', 7, 0}},
       {}},
      {"CR returns, LF starts a line",
       "AB\rC\nD",
       2,
       {{0, 0, 'C', 7, 0}, {0, 1, 'B', 7, 0}, {1, 0, 'D', 7, 0}},
       {}},
      {"box glyph bytes are cells", "\xda\xc4\xbf", 1, {{0, 1, 0xC4, 7, 0}}, {}},
      {"other CSI sequence skipped", "\x1b[2JX", 1, {{0, 0, 'X', 7, 0}}, problems(1, 0, 0, 0)},
      {"ESC without [ dropped", "\x1bXY", 1, {{0, 0, 'X', 7, 0}}, problems(1, 0, 0, 0)},
      {"SGR number not a colour", "\x1b[7;32mX", 1, {{0, 0, 'X', 2, 0}}, problems(0, 1, 0, 0)},
      {"sequence cut by the end of the file",
       "A\x1b[1;3",
       1,
       {{0, 0, 'A', 7, 0}},
       problems(1, 0, 0, 0)},
      {"sequence broken by a control byte",
       "\x1b[1\rZ",
       1,
       {{0, 0, 'Z', 7, 0}},
       problems(1, 0, 0, 0)},
      {"overlong colour string",
       "\x1b[" + std::string(40, '1') + "mQ",
       1,
       {{0, 0, 'Q', 7, 0}},
       problems(1, 0, 0, 0)},
      {"bell shown as its glyph", "\x07", 1, {{0, 0, 0x07, 7, 0}}, problems(0, 0, 1, 0)},
      {"past column 80 left out",
       std::string(85, 'a') + "\r\nb",
       2,
       {{0, 79, 'a', 7, 0}, {1, 0, 'b', 7, 0}},
       problems(0, 0, 0, 5)},
      {"tab to the next stop", "\tX", 1, {{0, 8, 'X', 7, 0}}, {}},
      {"the last line kept",
       manyLines + "E\r\n\r\n",
       kMaxViewLines,
       {{kMaxViewLines - 1, 0, 'E', 7, 0}},
       {}},
      {"lines past the last kept",
       manyLines + "E\r\nF",
       kMaxViewLines,
       {{kMaxViewLines - 1, 0, 'E', 7, 0}},
       problems(0, 0, 0, 0, true)},
  };
  for (const ParseCase& c : cases) {
    // Names the case in a failure message, as all cases share the checks below.
    SCOPED_TRACE(c.name);
    const ViewedScreen screen = parseDisplayFile(c.bytes);
    // An ASSERT, because the loop below indexes lines without a bounds check. When it fails the
    // whole test ends, and the cases after it are not run.
    ASSERT_EQ(screen.lines.size(), c.lines);
    for (const CellCheck& check : c.cells) {
      const Cell& cell = screen.lines[check.row][check.col];
      EXPECT_EQ(cell.ch, check.ch) << check.row << "," << check.col;
      EXPECT_EQ(cell.fg, check.fg) << check.row << "," << check.col;
      EXPECT_EQ(cell.bg, check.bg) << check.row << "," << check.col;
    }
    EXPECT_EQ(screen.problems.unknownEscapes, c.problems.unknownEscapes);
    EXPECT_EQ(screen.problems.unknownColours, c.problems.unknownColours);
    EXPECT_EQ(screen.problems.controlBytes, c.problems.controlBytes);
    EXPECT_EQ(screen.problems.cutCharacters, c.problems.cutCharacters);
    EXPECT_EQ(screen.problems.cutLines, c.problems.cutLines);
    // Ties the two ways of asking whether something was left out: the report must be empty exactly
    // when any() is false.
    EXPECT_EQ(screen.problems.any(), problemReport(screen.problems) != "");
  }
}

TEST(ScreenFile, TheReportNamesWhatWasLeftOut) {
  // One problem of four kinds. ESC "[5n" is a whole sequence but does not end in "m", so it counts
  // as an escape; ESC "[9m" is a colour string with a number that is no colour; the 81st "x" is
  // past the width; and true stands for a file longer than the limit.
  ViewedScreen screen = parseDisplayFile("\x1b[5n\x1b[9m" + std::string(81, 'x'), true);
  EXPECT_EQ(problemReport(screen.problems),
            "1 unknown escape sequence skipped; 1 unknown colour number skipped; 1 character "
            "past column 80 left out; the bytes past the first 256 KiB left out");
}

TEST(ScreenFile, RandomBytesStayInsideTheBounds) {
  // The fixed seed makes each run parse the same bytes, so a failure can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 50; ++round) {
    std::string bytes(20000, '\0');
    // Keeps the low 8 bits, so any byte value can come up, among them ESC, clear, line feeds and
    // bytes of 0x80 and above, which are negative where char is signed.
    for (char& b : bytes) b = static_cast<char>(random() & 0xFF);
    const ViewedScreen screen = parseDisplayFile(bytes);
    // Besides this bound, the test needs each parse to come to its end, whatever broken sequences
    // the bytes hold.
    EXPECT_LE(screen.lines.size(), kMaxViewLines);
  }
}

}  // namespace
}  // namespace pw
