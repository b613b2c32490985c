// Frames are built whole in one string so the terminal module can send each in a
// single write, and never contain a raw control byte: every cell goes out as a glyph.
#include "console/render.h"

#include <array>

#include "console/cp437.h"

namespace pw {

namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kEraseScreen = "\x1b[2J";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";

// The text palette orders blue, green, cyan, red; ANSI orders red, green, yellow, blue.
constexpr std::array<int, 8> kAnsiColour = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int kBrightColours = 8;

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

void appendCursorMove(std::string& out, int row, int col) {
  out += kCsi;
  appendNumber(out, row + 1);
  out.push_back(';');
  appendNumber(out, col + 1);
  out.push_back('H');
}

void appendGlyph(std::string& out, unsigned char ch, bool utf8) {
  if (utf8) {
    appendCp437Utf8(out, ch);
  } else {
    out.push_back(cp437Ascii(ch));
  }
}

// Where the terminal's cursor and colours are as the frame goes on.
struct FrameState {
  bool cursorKnown = false;
  int row = 0;
  int col = 0;
  bool coloursKnown = false;
  unsigned char fg = 0;
  unsigned char bg = 0;
};

void appendCell(std::string& out, FrameState& state, int row, int col, const Cell& cell,
                bool utf8) {
  if (!state.cursorKnown || state.row != row || state.col != col) {
    appendCursorMove(out, row, col);
  }
  if (!state.coloursKnown || state.fg != cell.fg || state.bg != cell.bg) {
    out += sgrColours(cell.fg, cell.bg);
    state.coloursKnown = true;
    state.fg = cell.fg;
    state.bg = cell.bg;
  }
  appendGlyph(out, cell.ch, utf8);
  // With autowrap off the cursor stays on the last column after writing it.
  state.cursorKnown = col + 1 < kScreenWidth;
  state.row = row;
  state.col = col + 1;
}

}  // namespace

std::string sgrColours(unsigned char fg, unsigned char bg) {
  std::string out{kCsi};
  const int f = fg & 0x0F;
  const int b = bg & 0x0F;
  appendNumber(out, (f >= kBrightColours ? 90 : 30) + kAnsiColour[static_cast<std::size_t>(f & 7)]);
  out.push_back(';');
  appendNumber(out,
               (b >= kBrightColours ? 100 : 40) + kAnsiColour[static_cast<std::size_t>(b & 7)]);
  out.push_back('m');
  return out;
}

std::string renderChanges(const Screen& shown, const Screen& next, bool utf8, int rows) {
  std::string cells;
  FrameState state;
  for (int r = 0; r < rows; ++r) {
    const ScreenRow& before = shown.rows[static_cast<std::size_t>(r)];
    const ScreenRow& after = next.rows[static_cast<std::size_t>(r)];
    if (before == after) continue;
    for (int c = 0; c < kScreenWidth; ++c) {
      const Cell& cell = after[static_cast<std::size_t>(c)];
      if (cell != before[static_cast<std::size_t>(c)]) appendCell(cells, state, r, c, cell, utf8);
    }
  }
  const bool cursorMoved = shown.cursorRow != next.cursorRow || shown.cursorCol != next.cursorCol;
  if (cells.empty() && !cursorMoved) return {};
  std::string out;
  out.reserve(cells.size() + 32);
  if (!cells.empty()) out += kHideCursor;
  out += cells;
  appendCursorMove(out, next.cursorRow, next.cursorCol);
  if (!cells.empty()) out += kShowCursor;
  return out;
}

std::string renderFull(const Screen& next, bool utf8, int rows) {
  std::string out;
  out.reserve(static_cast<std::size_t>(kScreenWidth * kScreenHeight) * 3 + 256);
  out += kHideCursor;
  out += kResetAttributes;
  out += kHome;
  out += kEraseScreen;
  FrameState state;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kScreenWidth; ++c) {
      appendCell(out, state, r, c,
                 next.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], utf8);
    }
  }
  appendCursorMove(out, next.cursorRow, next.cursorCol);
  out += kShowCursor;
  return out;
}

bool isBlankRow(const ScreenRow& row) {
  for (const Cell& cell : row) {
    if (cell.ch != ' ' && cell.ch != 0) return false;
  }
  return true;
}

Screen shortScreenView(const Screen& screen) {
  // The lowest blank row goes (not the cursor's, whose text is being typed); a screen
  // without one loses its top row, so the newest line and the prompt stay in view.
  int dropped = 0;
  for (int r = kScreenHeight - 1; r >= 0; --r) {
    if (r != screen.cursorRow && isBlankRow(screen.rows[static_cast<std::size_t>(r)])) {
      dropped = r;
      break;
    }
  }
  Screen view = screen;
  view.scrolledOff.clear();
  for (int r = dropped; r + 1 < kScreenHeight; ++r) {
    view.rows[static_cast<std::size_t>(r)] = screen.rows[static_cast<std::size_t>(r + 1)];
  }
  view.rows.back().fill(Cell{});
  if (view.cursorRow > dropped) --view.cursorRow;
  return view;
}

std::string rowLogText(const ScreenRow& row) {
  std::size_t end = row.size();
  while (end > 0 && (row[end - 1].ch == ' ' || row[end - 1].ch == 0)) --end;
  std::string out;
  for (std::size_t i = 0; i < end; ++i) appendCp437Utf8(out, row[i].ch);
  return out;
}

}  // namespace pw
