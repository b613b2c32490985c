// The character cells a terminal shows: a code page 437 byte and its PC colours, the
// 80 x 25 grid of them, and a frame (the rows to show and where the cursor stands).
#pragma once

#include <array>

namespace pw {

inline constexpr int kScreenWidth = 80;
inline constexpr int kScreenHeight = 25;
// A frame holds up to one row more than the screen: a caller's 25 rows and a status line.
inline constexpr int kMaxFrameRows = kScreenHeight + 1;

// ANSI colour numbers 0-7 (black, red, green, yellow, blue, magenta, cyan, white) as the
// PC palette's (black, blue, green, cyan, red, magenta, brown, grey), and back: the
// table is its own inverse.
inline constexpr std::array<unsigned char, 8> kAnsiPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct Cell {
  unsigned char ch = ' ';
  unsigned char fg = 7;  // palette colours 0-15
  unsigned char bg = 0;
  bool blink = false;  // shown blinking, where the terminal can
  bool operator==(const Cell&) const = default;
};

using ScreenRow = std::array<Cell, kScreenWidth>;

// What a terminal is to show: the first `rowCount` rows, the cursor at `cursorRow`,
// `cursorCol` (0-based). A default frame is a blank screen with the cursor at the top left.
struct Frame {
  std::array<ScreenRow, kMaxFrameRows> rows{};
  int rowCount = kScreenHeight;
  int cursorRow = 0;
  int cursorCol = 0;
};

// True when every cell of `row` shows nothing (a space or 0x00, in any colours).
inline bool isBlankRow(const ScreenRow& row) {
  for (const Cell& cell : row) {
    if (cell.ch != ' ' && cell.ch != 0) return false;
  }
  return true;
}

// The number of `frame`'s shown rows down to its last one that is not blank.
inline int rowsWithText(const Frame& frame) {
  int rows = frame.rowCount;
  while (rows > 0 && isBlankRow(frame.rows[static_cast<std::size_t>(rows - 1)])) --rows;
  return rows;
}

}  // namespace pw
