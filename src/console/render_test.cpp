// Frames sent to a terminal and the log form of a row.
#include "console/render.h"

#include <gtest/gtest.h>

#include <string>

#include "console/screen.h"

namespace pw {
namespace {

constexpr std::string_view kHide = "\x1b[?25l";
constexpr std::string_view kShow = "\x1b[?25h";

// Spaces in colours 7 on 0 with the cursor at the top left, the state that the expected sequences
// below start from.
Screen blank() {
  Screen screen;
  clearCells(screen);
  return screen;
}

TEST(RenderTest, OnlyChangedCellsWithColourWhenItChanges) {
  struct Case {
    const char* name;
    void (*change)(Screen&);
    std::string cells;  // expected frame between hiding and showing the cursor
    std::string cursor;
  };
  // Model indexes are 0-based and sequences 1-based, so rows[2][4] is addressed as 3;5. A frame's
  // first cell always carries a move and a colour, since renderChanges starts out knowing neither.
  const Case cases[] = {
      {"one cell", [](Screen& s) { s.rows[0][0].ch = 'A'; }, "\x1b[1;1H\x1b[37;40mA", "\x1b[1;1H"},
      {"a run shares one move and one colour",
       [](Screen& s) {
         // After the first cell the tracked cursor is already at column index 5, so the second
         // needs no move.
         s.rows[2][4].ch = 'a';
         s.rows[2][5].ch = 'b';
         s.cursorRow = 2;
         s.cursorCol = 6;
       },
       "\x1b[3;5H\x1b[37;40mab", "\x1b[3;7H"},
      {"a gap needs a move, not a colour",
       [](Screen& s) {
         // The tracked cursor is at column index 1 but the next change is at 3, which forces the
         // move to 1;4. The colours are still those last sent.
         s.rows[0][0].ch = 'a';
         s.rows[0][3].ch = 'b';
       },
       "\x1b[1;1H\x1b[37;40ma\x1b[1;4Hb", "\x1b[1;1H"},
      {"colour change on the same run",
       [](Screen& s) {
         // Colour 0 on 7 gives 30 and 47, and 7 on 0 gives 37 and 40.
         s.rows[0][0] = Cell{'a', 0, 7};
         s.rows[0][1] = Cell{'b', 7, 0};
       },
       "\x1b[1;1H\x1b[30;47ma\x1b[37;40mb", "\x1b[1;1H"},
      {"colour alone counts as a change",
       [](Screen& s) {
         // The character stays a space, so only the comparison of colours can find this change.
         s.rows[24][79] = Cell{' ', 0, 7};
       },
       "\x1b[25;80H\x1b[30;47m ", "\x1b[1;1H"},
      {"after the last column the cursor is placed again",
       [](Screen& s) {
         // Writing column 80 leaves the tracked cursor unknown, so the next row starts with a move
         // of its own.
         s.rows[0][79].ch = 'a';
         s.rows[1][0].ch = 'b';
       },
       "\x1b[1;80H\x1b[37;40ma\x1b[2;1Hb", "\x1b[1;1H"},
      {"control bytes go out as glyphs",
       [](Screen& s) {
         // Sent raw, 0x1B would begin a control sequence on the terminal.
         s.rows[0][0].ch = 0x1B;
         s.rows[0][1].ch = 0xC4;
       },
       "\x1b[1;1H\x1b[37;40m\u2190\u2500", "\x1b[1;1H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Screen before = blank();
    Screen after = before;
    c.change(after);
    EXPECT_EQ(renderChanges(before, after, true),
              std::string(kHide) + c.cells + c.cursor + std::string(kShow));
  }
}

TEST(RenderTest, NothingChangedSendsNothingButACursorMove) {
  const Screen before = blank();
  EXPECT_EQ(renderChanges(before, before, true), "");
  Screen moved = before;
  moved.cursorRow = 4;
  moved.cursorCol = 21;
  // With no cell to draw, the frame is the bare move, without hiding or showing the cursor.
  EXPECT_EQ(renderChanges(before, moved, true), "\x1b[5;22H");
}

TEST(RenderTest, AsciiStandIns) {
  const Screen before = blank();
  Screen after = before;
  putText(after, "\xc9\xcd\xbb\xb1\x82");
  EXPECT_EQ(renderChanges(before, after, false),
            std::string(kHide) + "\x1b[1;1H\x1b[37;40m+=+#?\x1b[1;6H" + std::string(kShow));
}

TEST(RenderTest, FullFrameDrawsEveryCellWithoutRawControlBytes) {
  Screen screen = blank();
  screen.fg = 0;
  screen.bg = 7;
  // Eighty spaces fill row 1 and wrap, so the next text starts row 2.
  putText(screen, std::string(80, ' '));
  screen.fg = 7;
  screen.bg = 0;
  // None of these is CR, LF or BS, so putText stores each one in a cell.
  putText(screen, std::string("\x01\x07\x0c\x1b\x7f", 5));
  const std::string frame = renderFull(screen, true);
  // Searching backwards from position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(frame.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[30;47m", 0), 0u);
  // Row 2 opens with a move because row 1 ended in the last column, and with a colour because 0 on
  // 7 changes to 7 on 0.
  EXPECT_NE(frame.find("\x1b[2;1H\x1b[37;40m\u263A\u2022\u2640\u2190\u2302     "),
            std::string::npos);
  EXPECT_EQ(frame.find("\x1b[?1049"), std::string::npos) << "no alternate screen";
  // Every byte below 0x20 is the ESC of a sequence.
  for (std::size_t i = 0; i < frame.size(); ++i) {
    // Where char is signed, UTF-8 bytes would be negative and wrongly count as below 0x20.
    const auto b = static_cast<unsigned char>(frame[i]);
    if (b < 0x20) {
      ASSERT_EQ(b, 0x1B) << "at " << i;
      ASSERT_EQ(frame[i + 1], '[') << "at " << i;
    }
  }
  EXPECT_TRUE(frame.ends_with("     \x1b[2;6H\x1b[?25h")) << "the cursor goes last";
}

TEST(RenderTest, RowLogText) {
  struct Case {
    const char* name;
    std::string text;
    std::string line;
  };
  const Case cases[] = {
      {"blank row", "", ""},
      {"trailing blanks trimmed", "Please Choose:   ", "Please Choose:"},
      {"inner blanks kept", " a  b", " a  b"},
      {"glyphs in UTF-8", "\xc4\xc4\x1b", "\u2500\u2500\u2190"},
      {"a full row", std::string(80, 'x'), std::string(80, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen = blank();
    // The full row wraps the cursor to row 2 but leaves row 1 intact, so the log line keeps all 80
    // characters.
    putText(screen, c.text);
    EXPECT_EQ(rowLogText(screen.rows[0]), c.line);
  }
}

}  // namespace
}  // namespace pw
