// What a terminal is sent to show cells: control sequences that bring it from one frame
// to the next, or draw lines that scroll. Pure functions; the terminal device writes them.
#pragma once

#include <string>
#include <vector>

#include "codec/cells.h"

namespace pw {

// The SGR sequence that selects text colours `fg` on `bg` (palette numbers 0-15).
std::string sgrColours(unsigned char fg, unsigned char bg);

// The SGR sequence that selects `cell`'s colours and blink on a terminal whose text
// blinks now when `blinkShown`: sgrColours's, with ";5" before its "m" when the cell
// blinks, ";25" when it does not and the terminal's text did.
std::string sgrAttributes(const Cell& cell, bool blinkShown);

// The bytes that bring a terminal showing `shown` to show `next`: only the cells that
// differ, each preceded by a cursor move unless the cursor is already there and by an
// SGR sequence when its colours differ from the last ones sent, then the cursor moved
// to `next`'s cursor. Glyphs in UTF-8 when `utf8`, else as ASCII stand-ins. Empty when
// the two frames look the same and the cursor has not moved. Only `next`'s shown rows
// are looked at.
std::string renderChanges(const Frame& shown, const Frame& next, bool utf8);

// The bytes that draw `next` whole on a terminal in an unknown state: attributes reset,
// the terminal's screen cleared, every cell of its shown rows written, the cursor placed.
std::string renderFull(const Frame& next, bool utf8);

// The bytes that show `lines` from the top of a cleared terminal, one under another and
// scrolling when there are more than it has lines: each line without its blank cells
// (spaces on black) at the end, in its colours from reset ones, then reset colours and
// CR LF. The cursor ends at the start of the line below the last.
std::string renderLines(const std::vector<ScreenRow>& lines, bool utf8);

}  // namespace pw
