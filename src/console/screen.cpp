// The screen model's output rule: CR, LF and BS move the cursor, every other byte fills
// the cell at the cursor in the current colours.
#include "console/screen.h"

#include <algorithm>

namespace pw {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kBackspace = '\b';

ScreenRow blankRow(const Screen& screen) {
  ScreenRow row;
  row.fill(Cell{static_cast<unsigned char>(' '), screen.fg, screen.bg});
  return row;
}

// One row down; from the last row the screen scrolls up and the top row goes to
// `scrolledOff` when there is one.
void lineDown(Screen& screen, std::vector<ScreenRow>* scrolledOff) {
  if (screen.cursorRow < kScreenHeight - 1) {
    ++screen.cursorRow;
    return;
  }
  if (scrolledOff != nullptr) scrolledOff->push_back(screen.rows.front());
  ++screen.rowsGone;
  std::move(screen.rows.begin() + 1, screen.rows.end(), screen.rows.begin());
  screen.rows.back() = blankRow(screen);
}

}  // namespace

void clearCells(Screen& screen) {
  screen.rowsGone += kScreenHeight;
  screen.rows.fill(blankRow(screen));
  screen.cursorRow = 0;
  screen.cursorCol = 0;
}

void putText(Screen& screen, std::string_view text, std::vector<ScreenRow>* scrolledOff) {
  for (char c : text) {
    switch (c) {
      case kCarriageReturn:
        screen.cursorCol = 0;
        break;
      case kLineFeed:
        lineDown(screen, scrolledOff);
        break;
      case kBackspace:
        if (screen.cursorCol > 0) --screen.cursorCol;
        break;
      default: {
        Cell& cell = screen.rows[static_cast<std::size_t>(screen.cursorRow)]
                                [static_cast<std::size_t>(screen.cursorCol)];
        cell = Cell{static_cast<unsigned char>(c), screen.fg, screen.bg};
        if (++screen.cursorCol == kScreenWidth) {
          screen.cursorCol = 0;
          lineDown(screen, scrolledOff);
        }
      }
    }
  }
}

std::string rowText(const Screen& screen, int row) {
  std::string text;
  text.reserve(kScreenWidth);
  for (const Cell& cell : screen.rows[static_cast<std::size_t>(row - 1)]) {
    text.push_back(static_cast<char>(cell.ch));
  }
  return text;
}

const Cell& cellAt(const Screen& screen, int row, int col) {
  return screen.rows[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(col - 1)];
}

}  // namespace pw
