// What a caller's ANSI terminal of 80 columns is left showing after the BBS types a
// file to it: pure code over the file's bytes, for the viewer's caller screen and for
// the notes on menus taller than a caller's screen.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "codec/cells.h"

namespace pw {

// The caller terminal heights the viewer offers: most telnet clients and a terminal
// program with a status line give 24 rows, a PC's own screen 25.
inline constexpr int kCallerRows = 24;
inline constexpr int kCallerRowsTall = 25;

struct CallerScreen {
  std::vector<ScreenRow> rows;  // the terminal's rows, top first
  int cursorRow = 0;            // 0-based, where the BBS goes on writing
  int cursorCol = 0;
  // Rows that scrolled off the top since the last clear: on a terminal of unlimited
  // height the file would fill `scrolledAway` + rows.size() rows, the cursor's included.
  std::size_t scrolledAway = 0;
  // The file's line that the top row shows (the count of LFs since the last clear): a
  // line that reached the 80th column fills two rows, so this is not `scrolledAway`.
  std::size_t topLine = 0;
};

// Types `bytes` on a cleared terminal of `rows` rows (1 or more) and 80 columns, in
// grey on black: 0x0C clears the screen and puts the cursor top left; CR goes to
// column 1; LF down one row, keeping the column; BS left one column; TAB to the next
// multiple of 8; every other control byte draws nothing. A character written in the
// 80th column moves the cursor to the start of the next row at once. Moving down from
// the last row scrolls the top row away and brings in a blank row on the current
// background, as a clear blanks the screen. ESC "[" ... "m" sets the colours (none or
// 0 reset, 1 bright, 22 normal, 30-37 and 39 foreground, 40-47 and 49 background;
// other numbers change nothing); every other escape sequence is read to its end and
// draws nothing. Never fails.
CallerScreen typeToCaller(std::string_view bytes, int rows);

}  // namespace pw
