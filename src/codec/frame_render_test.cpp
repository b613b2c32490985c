// Frames sent to a terminal, and lines that scroll.
#include "codec/frame_render.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace pw {
namespace {

// Spelled out again here, so the expected bytes do not depend on the renderer's own constants.
constexpr std::string_view kHide = "\x1b[?25l";
constexpr std::string_view kShow = "\x1b[?25h";

Frame blank() {
  return Frame{};
}

// `text`'s bytes into row `row` from column `col`, in the colours given.
void put(Frame& frame, int row, int col, std::string_view text, unsigned char fg = 7,
         unsigned char bg = 0) {
  // The column advances with each byte and is not checked, so the text must fit in the row.
  for (const char c : text) {
    frame.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(col++)] =
        Cell{static_cast<unsigned char>(c), fg, bg};
  }
}

TEST(RenderTest, OnlyChangedCellsWithColourWhenItChanges) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must capture nothing.
    void (*change)(Frame&);
    std::string cells;  // expected frame between hiding and showing the cursor
    std::string cursor;
  };
  const Case cases[] = {
      {"one cell", [](Frame& s) { s.rows[0][0].ch = 'A'; }, "\x1b[1;1H\x1b[37;40mA", "\x1b[1;1H"},
      {"a run shares one move and one colour",
       [](Frame& s) {
         // Row 2, column 4 is sent as 3;5. Writing 'a' leaves the cursor at column 5, just where
         // 'b' goes.
         s.rows[2][4].ch = 'a';
         s.rows[2][5].ch = 'b';
         s.cursorRow = 2;
         s.cursorCol = 6;
       },
       "\x1b[3;5H\x1b[37;40mab", "\x1b[3;7H"},
      {"a gap needs a move, not a colour",
       [](Frame& s) {
         // After 'a' the cursor stands at column 1, so 'b' at column 3 needs the move to 1;4; the
         // colours sent still hold.
         s.rows[0][0].ch = 'a';
         s.rows[0][3].ch = 'b';
       },
       "\x1b[1;1H\x1b[37;40ma\x1b[1;4Hb", "\x1b[1;1H"},
      {"colour change on the same run",
       [](Frame& s) {
         // The cells swap colours, 30;47 then 37;40, and the second needs no move.
         s.rows[0][0] = Cell{'a', 0, 7};
         s.rows[0][1] = Cell{'b', 7, 0};
       },
       "\x1b[1;1H\x1b[30;47ma\x1b[37;40mb", "\x1b[1;1H"},
      {"colour alone counts as a change",
       [](Frame& s) {
         // The character stays a space, so only the comparison of whole cells can find this
         // change.
         s.rows[24][79] = Cell{' ', 0, 7};
       },
       "\x1b[25;80H\x1b[30;47m ", "\x1b[1;1H"},
      {"after the last column the cursor is placed again",
       [](Frame& s) {
         // The row 1 cell has the same colours, so a move alone stands between the two letters.
         s.rows[0][79].ch = 'a';
         s.rows[1][0].ch = 'b';
       },
       "\x1b[1;80H\x1b[37;40ma\x1b[2;1Hb", "\x1b[1;1H"},
      {"bright black is dark grey, not black",
       [](Frame& s) {
         // Palette colour 8 has index 0 and the bright base, hence 90 and not 30.
         s.rows[0][0] = Cell{'a', 8, 0};
       },
       "\x1b[1;1H\x1b[90;40ma", "\x1b[1;1H"},
      {"control bytes go out as glyphs",
       [](Frame& s) {
         // Sent raw, 0x1B would start a control sequence; its glyph is the left arrow U+2190.
         s.rows[0][0].ch = 0x1B;
         s.rows[0][1].ch = 0xC4;
       },
       "\x1b[1;1H\x1b[37;40m\u2190\u2500", "\x1b[1;1H"},
      {"blink is switched on and off with the colours, only where it changes",
       [](Frame& s) {
         // 'a' and 'b' share one sequence with ;5, and 'c' turns blinking off with ;25. By 'd' the
         // text no longer blinks, so its new colour is sent alone: palette 1 is ANSI 4, giving 34.
         s.rows[0][0] = Cell{'a', 7, 0, true};
         s.rows[0][1] = Cell{'b', 7, 0, true};
         s.rows[0][2] = Cell{'c', 7, 0};
         s.rows[0][3] = Cell{'d', 1, 0};
       },
       "\x1b[1;1H\x1b[37;40;5mab\x1b[37;40;25mc\x1b[34;40md", "\x1b[1;1H"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Frame before = blank();
    Frame after = before;
    c.change(after);
    EXPECT_EQ(renderChanges(before, after, true),
              std::string(kHide) + c.cells + c.cursor + std::string(kShow));
  }
}

TEST(RenderTest, NothingChangedSendsNothingButACursorMove) {
  const Frame before = blank();
  EXPECT_EQ(renderChanges(before, before, true), "");
  Frame moved = before;
  moved.cursorRow = 4;
  moved.cursorCol = 21;
  // Row 4, column 21 goes out as 5;22, with no hiding or showing of the cursor around it.
  EXPECT_EQ(renderChanges(before, moved, true), "\x1b[5;22H");
}

TEST(RenderTest, AsciiStandIns) {
  const Frame before = blank();
  Frame after = before;
  put(after, 0, 0, "\xc9\xcd\xbb\xb1\x82");
  // The five cells already leave the cursor at column 5, yet the closing move to 1;6 is still
  // expected.
  after.cursorCol = 5;
  EXPECT_EQ(renderChanges(before, after, false),
            std::string(kHide) + "\x1b[1;1H\x1b[37;40m+=+#?\x1b[1;6H" + std::string(kShow));
}

TEST(RenderTest, FullFrameDrawsEveryCellWithoutRawControlBytes) {
  Frame screen = blank();
  // Fills row 0 with black on grey, so row 1 must switch back to 37;40 after its move.
  put(screen, 0, 0, std::string(80, ' '), 0, 7);
  put(screen, 1, 0, std::string("\x01\x07\x0c\x1b\x7f", 5));
  screen.cursorRow = 1;
  screen.cursorCol = 5;
  const std::string frame = renderFull(screen, true);
  // A reverse search limited to position 0 matches only at the start, so this checks the opening
  // bytes.
  EXPECT_EQ(frame.rfind("\x1b[?25l\x1b[0m\x1b[H\x1b[2J\x1b[1;1H\x1b[30;47m", 0), 0u);
  EXPECT_NE(frame.find("\x1b[2;1H\x1b[37;40m\u263A\u2022\u2640\u2190\u2302     "),
            std::string::npos);
  EXPECT_EQ(frame.find("\x1b[?1049"), std::string::npos) << "no alternate screen";
  // Every byte below 0x20 is the ESC of a sequence.
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const auto b = static_cast<unsigned char>(frame[i]);
    if (b < 0x20) {
      ASSERT_EQ(b, 0x1B) << "at " << i;
      // The bracket shows that the ESC opens a sequence and did not come from the 0x1B cell.
      ASSERT_EQ(frame[i + 1], '[') << "at " << i;
    }
  }
  // The spaces are the end of the last row; after them come only the cursor's place and its
  // showing.
  EXPECT_TRUE(frame.ends_with("     \x1b[2;6H\x1b[?25h")) << "the cursor goes last";
}

TEST(RenderTest, ShortFrameLeavesItsLastRowAlone) {
  Frame before = blank();
  Frame after = before;
  after.rowCount = kScreenHeight - 1;
  // With 24 rows shown, index 24 is the first row left out, so this text must have no effect.
  put(after, 24, 0, "x");
  EXPECT_EQ(renderChanges(before, after, true), "") << "row 25 is not shown";
  const std::string full = renderFull(after, true);
  EXPECT_NE(full.find("\x1b[24;1H"), std::string::npos);
  // Checks for a move to any column of row 25, while the line before proves that row 24 is drawn.
  EXPECT_EQ(full.find("\x1b[25;"), std::string::npos);
}

TEST(RenderTest, LinesFromTheTopEachEndedWithResetColours) {
  Frame cells = blank();
  put(cells, 1, 0, " ");
  // The trailing space is on blue, so it is kept. Palette 9 on 1 gives 94;44.
  put(cells, 1, 1, "\xda\xc4 ", 9, 1);
  put(cells, 2, 0, "\xb1", 7, 0);
  put(cells, 2, 1, "  ", 7, 4);  // blanks on red are kept
  // Row 0 is left wholly blank, so the expected bytes begin with a bare CR LF after the clearing.
  const std::vector<ScreenRow> lines(cells.rows.begin(), cells.rows.begin() + 3);
  EXPECT_EQ(renderLines(lines, true),
            "\x1b[0m\x1b[2J\x1b[H\r\n"
            "\x1b[37;40m \x1b[94;44m\u250c\u2500 \x1b[0m\r\n"
            "\x1b[37;40m\u2592\x1b[37;41m  \x1b[0m\r\n");
  // Skips the opening reset, erase and home sequences, which take 4 + 4 + 3 = 11 bytes.
  EXPECT_EQ(renderLines(lines, false).substr(11),
            "\r\n\x1b[37;40m \x1b[94;44m+- \x1b[0m\r\n\x1b[37;40m#\x1b[37;41m  \x1b[0m\r\n");
}

}  // namespace
}  // namespace pw
