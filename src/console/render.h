// What a terminal is sent to show the screen model: frames of control sequences for a
// terminal, plain text lines for a log. Pure functions; the terminal module writes them.
#pragma once

#include <string>

#include "console/screen.h"

namespace pw {

// The SGR sequence that selects text colours `fg` on `bg` (palette numbers 0-15).
std::string sgrColours(unsigned char fg, unsigned char bg);

// The bytes that bring a terminal showing `shown` to show `next`: only the cells that
// differ, each preceded by a cursor move unless the cursor is already there and by an
// SGR sequence when its colours differ from the last ones sent, then the cursor moved
// to `next`'s cursor. Glyphs in UTF-8 when `utf8`, else as ASCII stand-ins. Empty when
// the two screens look the same and the cursor has not moved. Only the first `rows`
// rows are looked at.
std::string renderChanges(const Screen& shown, const Screen& next, bool utf8,
                          int rows = kScreenHeight);

// The bytes that draw `next` whole on a terminal in an unknown state: attributes reset,
// the terminal's screen cleared, every cell of the first `rows` rows (80 x 25 unless
// told) written, the cursor placed.
std::string renderFull(const Screen& next, bool utf8, int rows = kScreenHeight);

// True when every cell of `row` shows nothing.
bool isBlankRow(const ScreenRow& row);

// `screen` as a terminal of kScreenHeight - 1 lines shows it: its lowest blank row
// (other than the cursor's) taken out, or when it has none its top row, the rows below
// moved up and the cursor with them. The last row of the result is blank and not shown.
Screen shortScreenView(const Screen& screen);

// `row` as a line of plain UTF-8 text with trailing blanks trimmed, without a line end.
std::string rowLogText(const ScreenRow& row);

}  // namespace pw
