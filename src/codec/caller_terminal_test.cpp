// The caller's terminal against screens written out by hand: every control byte and
// sequence it acts on with its defaults and edges, the wrap at the 80th column,
// scrolling, the end of a file at Ctrl-Z, the attributes, and what it names.
#include "codec/caller_terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace pw {
namespace {

// Row `r` as its bytes, trailing spaces dropped.
std::string text(const ScreenRow& row) {
  std::string out;
  for (const Cell& cell : row) out += static_cast<char>(cell.ch);
  // On a blank row the search returns npos, and npos + 1 wraps to 0, so the result is an empty
  // string. That is why cases can write "" for a blank row.
  return out.substr(0, out.find_last_not_of(' ') + 1);
}

std::string spaces(std::size_t n) {
  return std::string(n, ' ');
}

// One run on a fresh terminal and what it must leave. `bytes` is a std::string so that it can
// carry a NUL. `want` needs exactly `rows` entries, and `scrolled` may be left out when nothing
// has scrolled since the last clear.
struct ScreenCase {
  const char* name;
  std::string bytes;
  int rows;
  std::vector<std::string> want;  // every row, top first
  int cursorRow;
  int cursorCol;
  std::size_t scrolled = 0;
};

// Compares text, cursor and scroll count only. Colours and the names of unhandled sequences are
// not looked at here, so the tests further down check them.
void expectScreens(const std::vector<ScreenCase>& cases) {
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const CallerScreen screen = typeToCaller(c.bytes, c.rows);
    // Guards the indexing below. A mismatch returns from this helper at once, so the cases after
    // it in the list are not run.
    ASSERT_EQ(screen.rows.size(), c.want.size());
    for (std::size_t r = 0; r < c.want.size(); ++r) EXPECT_EQ(text(screen.rows[r]), c.want[r]) << r;
    EXPECT_EQ(screen.cursorRow, c.cursorRow);
    EXPECT_EQ(screen.cursorCol, c.cursorCol);
    EXPECT_EQ(screen.scrolledAway, c.scrolled);
  }
}

// Exactly one row wide: its last character lands in the 80th column and sets off the wrap, while
// `kFull.substr(1)` stops one short of it.
const std::string kFull(80, 'x');

// In the first case the 80th x already moves the cursor to row 1, so CR LF goes on to row 2 and A
// leaves it at (2, 1). The TAB case starts at 0-based column 76, where the next stop would be 80
// and is held to 79. The case with a NUL passes its length, 8, because a plain literal would end
// at that byte; six of the eight are drawn, hence cursor column 6.
TEST(CallerTerminalTest, ControlBytes) {
  expectScreens({
      {"the 80th column moves to the next row at once, so its CR LF leaves a blank row",
       kFull + "\r\nA",
       4,
       {kFull, "", "A", ""},
       2,
       1},
      {"79 columns and CR LF leave no blank row",
       kFull.substr(1) + "\r\nA",
       3,
       {kFull.substr(1), "A", ""},
       1,
       1},
      {"lines past the last row scroll the top away",
       "1\r\n2\r\n3\r\n4",
       3,
       {"2", "3", "4"},
       2,
       1,
       1},
      {"a last line end scrolls once more", "1\r\n2\r\n3\r\n4\r\n", 3, {"3", "4", ""}, 2, 0, 2},
      {"a wrap on the last row scrolls", "1\r\n2\r\n" + kFull, 3, {"2", kFull, ""}, 2, 0, 1},
      {"the lead line clears, draws nothing and counts from the clear",
       "a\r\nb\r\nc\r\nd\x0c\x02\x03\r\nA",
       3,
       {"", "A", ""},
       1,
       1},
      {"FF clears and puts the cursor top left", "abc\r\nde\x0cX", 2, {"X", ""}, 0, 1},
      {"LF keeps the column, CR goes back", "ab\ncd\rX", 3, {"ab", "X cd", ""}, 1, 1},
      {"BS stops at column 1", "ab\x08\x08\x08X", 1, {"Xb"}, 0, 1},
      {"TAB to the next multiple of 8", "ab\tT\tU", 1, {"ab      T       U"}, 0, 17},
      {"TAB stops at column 80 and the character there wraps",
       "\x1b[1;77H\tX",
       2,
       {spaces(79) + "X", ""},
       1,
       0},
      {"NUL and BEL draw nothing; other control bytes draw their glyphs",
       std::string("a\0\x07\x01\x16\x0b\x1f\x7f", 8),
       1,
       {"a\x01\x16\x0b\x1f\x7f"},
       0,
       6},
      {"Ctrl-Z ends the file: a SAUCE record after it is not shown",
       "menu\x1aSAUCE00Title\r\n\x1b[2J",
       2,
       {"menu", ""},
       0,
       4},
  });
}

// Sequences count rows and columns from 1, the expected cursor from 0. In "up, down, forward and
// back", U is drawn at (1, 9), D at (3, 10) and F at (3, 12); going back 3 from column 13 puts B
// over the D, which leaves "B F" and the cursor at column 11. The literals for ESC 7 and ESC 8 are
// split because a hex escape would otherwise take the digit in as part of its own value.
TEST(CallerTerminalTest, CursorSequences) {
  expectScreens({
      {"a position, row then column", "\x1b[3;5HA", 4, {"", "", "    A", ""}, 2, 5},
      {"both default to 1, and 0 is 1", "abc\x1b[HX\x1b[;3HY\x1b[0;0HZ", 1, {"ZbY"}, 0, 1},
      {"the f form", "\x1b[2;2fY", 2, {"", " Y"}, 1, 2},
      {"a position past the screen is kept on it, and its 80th column wraps",
       "\x1b[99;99HZ",
       3,
       {"", spaces(79) + "Z", ""},
       2,
       0,
       1},
      {"up, down, forward and back",
       "\x1b[3;10H\x1b[AU\x1b[2BD\x1b[CF\x1b[3DB",
       5,
       {"", spaces(9) + "U", "", spaces(10) + "B F", ""},
       3,
       11},
      {"each moves 1 when its count is missing or 0",
       "\x1b[3;3H\x1b[0A\x1b[B\x1b[0C\x1b[DX",
       4,
       {"", "", "  X", ""},
       2,
       3},
      {"moves stop at the edges",
       "\x1b[5AX\x1b[9DY\x1b[9BZ\x1b[A\x1b[200CW",
       3,
       {"Y", spaces(79) + "W", " Z"},
       2,
       0},
      {"save and restore", "ab\x1b[s\r\n\r\ncd\x1b[uX", 3, {"abX", "", "cd"}, 0, 3},
      {"ESC 7 and ESC 8 save and restore too",
       "ab\x1b"
       "7\r\ncd\x1b"
       "8X",
       2,
       {"abX", "cd"},
       0,
       3},
      {"a restore with nothing saved goes top left", "ab\r\ncd\x1b[uX", 2, {"Xb", "cd"}, 0, 1},
      {"auto-wrap off: the 80th column is written over",
       "\x1b[?7l" + kFull + "yyY",
       2,
       {kFull.substr(1) + "Y", ""},
       0,
       79},
      {"auto-wrap on again",
       "\x1b[?7l" + kFull + "\x1b[?7hY",
       2,
       {kFull.substr(1) + "Y", ""},
       1,
       0},
  });
}

TEST(CallerTerminalTest, EraseSequences) {
  // Leaves the cursor at 0-based (1, 2) with text before and after it on its row and on the rows
  // around, so an erase in the wrong direction shows up.
  const std::string three = "aaaa\r\nbbbb\r\ncccc\x1b[2;3H";
  expectScreens({
      {"J and 0J: from the cursor to the end", three + "\x1b[J", 3, {"aaaa", "bb", ""}, 1, 2},
      {"0J", three + "\x1b[0J", 3, {"aaaa", "bb", ""}, 1, 2},
      {"1J: from the start to the cursor, its cell included",
       three + "\x1b[1J",
       3,
       {"", "   b", "cccc"},
       1,
       2},
      {"2J: all, and the cursor top left", three + "\x1b[2JX", 3, {"X", "", ""}, 0, 1},
      {"K: from the cursor to the end of the line", "abcdef\x1b[4D\x1b[K", 1, {"ab"}, 0, 2},
      {"1K: from the start of the line to the cursor", "abcdef\x1b[4D\x1b[1K", 1, {"   def"}, 0, 2},
      {"2K: the whole line, the cursor stays", "abcdef\x1b[4D\x1b[2KX", 1, {"  X"}, 0, 3},
      {"an erase of another number does nothing", "abc\x1b[3K\x1b[5J", 1, {"abc"}, 0, 3},
      {"a byte that breaks a sequence is read as text", "\x1b[1\x02;X", 1, {";X"}, 0, 2},
  });
}

TEST(CallerTerminalTest, RowsScrolledAwayCountFromTheLastClear) {
  // A clear sets the count back to 0. With two rows, "a", "b", "c" scroll once, the clear forgets
  // that, and "0", "1", "2" scroll once more: 1 is expected, not 2.
  struct Case {
    std::string bytes;
    int rows;
    std::size_t scrolled;
  };
  const Case cases[] = {
      {"0\r\n1\r\n2\r\n3", 2, 2},
      // The 80-column line and the empty row its wrap leaves, then 1 and 2: four rows.
      {kFull + "\r\n1\r\n2", 2, 2},
      {"a\r\nb\r\nc\x0c"
       "0\r\n1\r\n2",
       2, 1},
      {"a\r\nb\r\nc\x1b[2J"
       "0\r\n1\r\n2",
       2, 1},
      // Moving down with ESC[B stops at the last row: it never scrolls.
      {"\x1b[9B\x1b[9B", 2, 0},
      {"0\r\n1", 3, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(typeToCaller(c.bytes, c.rows).scrolledAway, c.scrolled) << c.bytes;
  }
}

TEST(CallerTerminalTest, AttributesAsTheSgrStringsGiveThem) {
  // One letter is drawn after each change of attributes, so column c of row 0 matches entry c of
  // the tables. For I, green on blue is reversed and bright goes to the colour now in front: blue
  // 1 + 8 = 9 on green 2. The closing background change and line end must leave the drawn cells
  // alone; with two rows, that line end does not scroll.
  const std::string bytes =
      "\x1b[1;34;44mA\x1b[0;30;47mB\x1b[0mC\x1b[1;31mD\x1b[22mE\x1b[mF\x1b[33;5;41mG"
      "\x1b[39;49mH\x1b[0;1;32;44;7mI\x1b[27mJ\x1b[8mK\x1b[28;25mL\x1b[5;7mM\x1b[45m\r\n";
  struct Want {
    unsigned char fg;
    unsigned char bg;
    bool blink;
  };
  // PC palette: blue 1, green 2, red 4, magenta 5, brown 6, grey 7, bright +8.
  const Want plain[] = {{9, 1, false}, {0, 7, false},  {7, 0, false}, {12, 0, false},
                        {4, 0, false}, {7, 0, false},  {6, 4, true},  {7, 0, true},
                        {9, 2, false}, {10, 1, false}, {1, 1, false}, {10, 1, false},
                        {9, 2, true}};
  // With iCE colours the blink bit gives a bright background.
  const Want ice[] = {{9, 1, false}, {0, 7, false},  {7, 0, false}, {12, 0, false}, {4, 0, false},
                      {7, 0, false}, {6, 12, false}, {7, 8, false}, {9, 2, false},  {10, 1, false},
                      {1, 1, false}, {10, 1, false}, {9, 10, false}};
  for (const bool iceColours : {false, true}) {
    SCOPED_TRACE(iceColours ? "iCE" : "blink");
    const CallerScreen screen = typeToCaller(bytes, 2, CallerTerminalOptions{iceColours, 0});
    const Want* want = iceColours ? ice : plain;
    // The bound comes from `plain` but also indexes `ice` through a bare pointer, so the two
    // tables must stay the same length.
    for (std::size_t c = 0; c < std::size(plain); ++c) {
      EXPECT_EQ(screen.rows[0][c].fg, want[c].fg) << c;
      EXPECT_EQ(screen.rows[0][c].bg, want[c].bg) << c;
      EXPECT_EQ(screen.rows[0][c].blink, want[c].blink) << c;
    }
  }
  // The blank of a row scrolled in or erased takes the background then in force.
  const CallerScreen scrolled = typeToCaller("\x1b[44m1\r\n2\r\n", 2);
  // The second line end scrolls, and the row brought in is blue. The cell beside the "2" was
  // blanked before the colour was set and keeps background 0.
  EXPECT_EQ(scrolled.rows[1][0], (Cell{' ', 7, 1}));
  EXPECT_EQ(scrolled.rows[0][1], (Cell{' ', 7, 0}));
  // Only the background follows the attributes: the blank has foreground 7 although red is in
  // force.
  const CallerScreen erased = typeToCaller("abc\r\x1b[42;31m\x1b[K", 1);
  EXPECT_EQ(erased.rows[0][0], (Cell{' ', 7, 2}));
}

TEST(CallerTerminalTest, NamesWhatItDoesNotActOnOnce) {
  // The terminal is kept rather than using typeToCaller, because the screen it returns does not
  // carry `unhandled`.
  CallerTerminal t = startCallerTerminal(2);
  typeToTerminal(t,
                 "\x1b[?25l\x1b[1;4m\x1b[0;1;33m\x1b[38;5;12mA\x1b[?25l\x1b(B\x1b[2;3r\x1b[3K"
                 "\x1b[" +
                     std::string(70, '1') + "m\x1b\x01");
  // Names stand in the order first met, and the second "ESC[?25l" adds nothing. The run of 70
  // digits is cut to 24 bytes: "ESC[", 17 digits and the three dots.
  const std::vector<std::string> want = {"ESC[?25l",
                                         "ESC[1;4m",
                                         "ESC[38;5;12m",
                                         "ESC(B",
                                         "ESC[2;3r",
                                         "ESC[3K",
                                         "ESC[11111111111111111...",
                                         "ESC"};
  EXPECT_EQ(t.unhandled, want);
  // The 1 of "1;4" still acts; "ESC(B" is one sequence; the glyph after the lone ESC
  // is read as text.
  const CallerScreen screen = callerScreen(t);
  // Bright 8 + brown 6 = 14: the 38;5;12 sequence is dropped at its first number, so its 5 does
  // not turn blink on.
  EXPECT_EQ(screen.rows[0][0], (Cell{'A', 14, 0}));
  EXPECT_EQ(text(screen.rows[0]), "A\x01");
  // A private marker makes a sequence one it does not act on, colours and all.
  EXPECT_EQ(typeToCaller("\x1b[1;33m\x1b[?1;37mA", 1).rows[0][0], (Cell{'A', 14, 0}));
  // Noise names no more than the bound.
  CallerTerminal noisy = startCallerTerminal(1);
  // Each number gives a different name; a repeated one would be dropped as a duplicate and never
  // reach the bound.
  for (int i = 0; i < 20; ++i) typeToTerminal(noisy, "\x1b[" + std::to_string(i) + "q");
  EXPECT_EQ(noisy.unhandled.size(), kMaxUnhandledNames);
}

TEST(CallerTerminalTest, PiecesTypeAsTheWhole) {
  const std::string bytes =
      "\x1b[1;33mab\x1b[2;5Hcd\x1b[s\x1b[1;1H\x1b[Ke\x1b[u\x1b"
      "7f";
  const CallerScreen whole = typeToCaller(bytes, 3);
  // Tries every split into two non-empty pieces, including those just after an ESC or among a
  // sequence's digits. A sequence lost at the cut would draw stray text or be named as unhandled.
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    CallerTerminal t = startCallerTerminal(3);
    typeToTerminal(t, bytes.substr(0, cut));
    typeToTerminal(t, bytes.substr(cut));
    const CallerScreen pieces = callerScreen(t);
    EXPECT_EQ(pieces.rows, whole.rows) << cut;
    EXPECT_EQ(pieces.cursorCol, whole.cursorCol) << cut;
    EXPECT_TRUE(t.unhandled.empty()) << cut;
  }
}

TEST(CallerTerminalTest, FactsForNotesAndTheRowsKeptAboveTheScreen) {
  // The 2 is `keepScrolled`; at its default of 0 no scrolled row would be kept.
  CallerTerminal t = startCallerTerminal(2, CallerTerminalOptions{false, 2});
  typeToTerminal(t, "0\r\n1\r\n2\r\n3\r\n4" + kFull + "\x1b[1;80HZ");
  const CallerScreen screen = callerScreen(t);
  // The 4's line wraps, the last x on the second row; Z wraps to it too.
  ASSERT_EQ(screen.scrolledOff.size(), 2u);  // the newest two of the four gone
  EXPECT_EQ(text(screen.scrolledOff[0]), "2");
  EXPECT_EQ(text(screen.scrolledOff[1]), "3");
  EXPECT_EQ(screen.scrolledAway, 4u);
  // Z is placed on the 80th column and replaces the x there, leaving the 4, 78 x's and Z.
  EXPECT_EQ(text(screen.rows[0]), "4" + kFull.substr(2) + "Z");
  EXPECT_EQ(text(screen.rows[1]), "x");
  // The x that ends the 4's row, then Z.
  EXPECT_EQ(t.lastColumnWrites, 2u);
  EXPECT_EQ(t.clears, 0u);
  // The form feed and the 2J count as two clears. The form feed after Ctrl-Z is never read, or the
  // count would be 3.
  typeToTerminal(t, "\x0c\x1b[2J\x1aZ\x0c");
  EXPECT_EQ(t.clears, 2u);
  EXPECT_TRUE(t.ended);
  EXPECT_TRUE(callerScreen(t).scrolledOff.empty());
}

}  // namespace
}  // namespace pw
