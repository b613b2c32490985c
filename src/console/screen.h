// The screen model: 80 x 25 cells of a code page 437 byte and its colours, the cursor and
// the current colours, with the output rule of the console. Plain code, no terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codec/cells.h"

namespace pw {

struct Screen {
  std::array<ScreenRow, kScreenHeight> rows{};
  int cursorRow = 0;  // 0-based
  int cursorCol = 0;  // 0-based
  unsigned char fg = 7;
  unsigned char bg = 0;
  // Rows gone from the screen so far: one for each row scrolled off the top, a screenful
  // at each clear. A row printed at cursorRow r while this was n is still on the screen
  // while n + r is at least this.
  std::uint64_t rowsGone = 0;
};

// Every cell a space in the current colours; cursor to the top left.
void clearCells(Screen& screen);

// Writes `text` at the cursor by the output rule: CR, LF and BS move the cursor, every
// other byte fills a cell; column 80 wraps, the last row scrolls. Rows that scroll off
// the top are added to `scrolledOff`, oldest first, when it is given.
void putText(Screen& screen, std::string_view text, std::vector<ScreenRow>* scrolledOff = nullptr);

// The 80 bytes of row `row` (1-based), trailing blanks kept.
std::string rowText(const Screen& screen, int row);

// The cell at `row`, `col` (both 1-based).
const Cell& cellAt(const Screen& screen, int row, int col);

}  // namespace pw
