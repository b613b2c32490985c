// The file view on a table of byte strings: a caller's 80 x 24 screen with the rows that
// scrolled off above it, and what could not be shown.
#include "viewer/screen_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pw {
namespace {

// The row's bytes without trailing spaces, colours ignored. For a row of spaces find_last_not_of
// gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string text(const ScreenRow& row) {
  std::string out;
  for (const Cell& cell : row) out += static_cast<char>(cell.ch);
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

// Lines `from` up to but not including `to`. Each ends in CR LF, so the cursor is left on one
// more, empty row, which counts when working out how many rows scroll.
std::string lines(std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t n = from; n < to; ++n) out += "line " + std::to_string(n) + "\r\n";
  return out;
}

TEST(ScreenFile, TheCallersScreenWithTheRowsAboveIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> want;  // every line of the picture
    std::size_t firstKept;
  };
  const std::vector<Case> cases = {
      {"the lead line shows nothing; the cursor's empty row after the last is no line",
       "\x0c\x02\x03\r\nAB\r\n",
       {"", "AB"},
       0},
      {"LF keeps the column, as on the caller's screen", "ab\ncd\r\n", {"ab", "  cd"}, 0},
      {"a line reaching the 80th column fills two rows",
       std::string(81, 'x'),
       {std::string(80, 'x'), "x"},
       0},
      {"an absolute position is on the caller's screen, not the file's first line",
       lines(0, 30) + "\x1b[1;1HTOP",
       [] {
         std::vector<std::string> want;
         for (int n = 0; n < 30; ++n) want.push_back("line " + std::to_string(n));
         want[7] = "TOPe 7";  // the caller's first row: 30 lines and the cursor's, 24 shown
         return want;
       }(),
       7},
      {"a clear midway: the picture starts at it",
       lines(0, 30) + "\x1b[2JA\x1b[3;1HB",
       {"A", "", "B"},
       0},
      {"Ctrl-Z ends the picture: the SAUCE record is not shown",
       "menu\r\n\x1aSAUCE00 art",
       {"menu"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ViewedScreen screen = parseDisplayFile(c.bytes);
    std::vector<std::string> got;
    for (const ScreenRow& row : screen.lines) got.push_back(text(row));
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(screen.firstKept, c.firstKept);
    // Nothing in these cases is beyond the terminal or the bounds; the text after Ctrl-Z must not
    // be reported as a problem either.
    EXPECT_FALSE(screen.problems.any());
  }
}

// ANSI colour numbers become PC ones: 33 with bold is 6 + 8 = 14, 44 is 1, 31 is 4 and 42 is 2.
// With iCE colours the blink attribute brightens the background instead, so Y's 2 becomes 2 + 8 =
// 10 and its blink flag is off.
TEST(ScreenFile, ColoursAndIce) {
  const std::string bytes = "\x1b[1;33;44mX\x1b[0;5;31;42mY";
  const ViewedScreen plain = parseDisplayFile(bytes);
  EXPECT_EQ(plain.lines[0][0], (Cell{'X', 14, 1}));
  EXPECT_EQ(plain.lines[0][1], (Cell{'Y', 4, 2, true}));
  const ViewedScreen ice = parseDisplayFile(bytes, false, true);
  EXPECT_EQ(ice.lines[0][1], (Cell{'Y', 4, 10}));
}

TEST(ScreenFile, WhatCouldNotBeShownIsTold) {
  const ViewedScreen none = parseDisplayFile("\x1b[1;31mA\x1b[2J\x1b[5;5H\x01");
  EXPECT_EQ(problemReport(none.problems), "");

  // The same sequence twice is listed once, which also picks the singular wording.
  const ViewedScreen one = parseDisplayFile("\x1b[?25lA\x1b[?25l");
  EXPECT_EQ(problemReport(one.problems), "an escape sequence drawn as nothing: ESC[?25l");

  // `true` claims a cut file though the string is short: the byte report follows the flag, not the
  // length.
  const ViewedScreen many = parseDisplayFile(lines(0, kMaxViewLines + 2) + "\x1b[4m\x1b(B", true);
  // 402 lines and the cursor's row: 379 scroll away, of which the view keeps 376.
  EXPECT_EQ(many.lines.size(), kMaxViewLines - 1);
  EXPECT_EQ(text(many.lines[0]), "line 3");
  EXPECT_EQ(problemReport(many.problems),
            "escape sequences drawn as nothing: ESC[4m, ESC(B; the first 3 rows that scrolled "
            "away left out; the bytes past the first 256 KiB left out");
  // 400 lines and the cursor's row make 401; 377 scroll away, one more than is kept.
  EXPECT_EQ(problemReport(parseDisplayFile(lines(0, kMaxViewLines)).problems),
            "the first row that scrolled away left out");
}

}  // namespace
}  // namespace pw
