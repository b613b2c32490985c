// Frames are built whole in one string so the device can send each in a single write,
// and never contain a raw control byte: every cell goes out as a glyph.
#include "codec/frame_render.h"

#include <array>

#include "codec/cp437.h"

namespace pw {

namespace {

constexpr std::string_view kCsi = "\x1b[";
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kEraseScreen = "\x1b[2J";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kBlinkOn = ";5";
constexpr std::string_view kBlinkOff = ";25";

constexpr int kBrightColours = 8;

void appendNumber(std::string& out, int n) {
  out += std::to_string(n);
}

// Takes 0-based positions, while the terminal counts from 1: row 24, column 79 is sent as 25;80.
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
  // Starts false, as does coloursKnown, so the first cell of a frame sends its position and
  // colours even if they equal the zeros below.
  bool cursorKnown = false;
  int row = 0;
  int col = 0;
  bool coloursKnown = false;
  unsigned char fg = 0;
  unsigned char bg = 0;
  bool blink = false;
};

void appendCell(std::string& out, FrameState& state, int row, int col, const Cell& cell,
                bool utf8) {
  // A cell directly right of the last one written needs no move, since writing that one advanced
  // the cursor.
  if (!state.cursorKnown || state.row != row || state.col != col) {
    appendCursorMove(out, row, col);
  }
  if (!state.coloursKnown || state.fg != cell.fg || state.bg != cell.bg ||
      state.blink != cell.blink) {
    out += sgrAttributes(cell, state.coloursKnown && state.blink);
    state.coloursKnown = true;
    state.fg = cell.fg;
    state.bg = cell.bg;
    state.blink = cell.blink;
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
  // Only the low four bits count, so a larger value still gives a valid index. Foreground 9 is
  // bright with index 1, giving 90 + 4 = 94; background 1 gives 40 + 4 = 44.
  const int f = fg & 0x0F;
  const int b = bg & 0x0F;
  appendNumber(out,
               (f >= kBrightColours ? 90 : 30) + kAnsiPcColour[static_cast<std::size_t>(f & 7)]);
  out.push_back(';');
  appendNumber(out,
               (b >= kBrightColours ? 100 : 40) + kAnsiPcColour[static_cast<std::size_t>(b & 7)]);
  out.push_back('m');
  return out;
}

std::string sgrAttributes(const Cell& cell, bool blinkShown) {
  std::string out = sgrColours(cell.fg, cell.bg);
  if (cell.blink || blinkShown) {
    // The final "m" is taken off so that the blink code joins the same sequence: 37;40m becomes
    // 37;40;5m.
    out.pop_back();
    out += cell.blink ? kBlinkOn : kBlinkOff;
    out.push_back('m');
  }
  return out;
}

std::string renderChanges(const Frame& shown, const Frame& next, bool utf8) {
  // The cells are gathered apart from the result, because whether there are any decides if the
  // cursor must be hidden around them.
  std::string cells;
  FrameState state;
  // Both frames are indexed up to next's row count, which must not pass kMaxFrameRows.
  for (int r = 0; r < next.rowCount; ++r) {
    const ScreenRow& before = shown.rows[static_cast<std::size_t>(r)];
    const ScreenRow& after = next.rows[static_cast<std::size_t>(r)];
    // Skipping keeps the state as it is, so colours sent for an earlier row still hold for the
    // next changed one.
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
  // A lone cursor move draws nothing, so it goes out without the hide and show pair.
  if (!cells.empty()) out += kHideCursor;
  out += cells;
  // Needed even when the frames' cursors agree, since writing cells has moved the terminal's own.
  appendCursorMove(out, next.cursorRow, next.cursorCol);
  if (!cells.empty()) out += kShowCursor;
  return out;
}

std::string renderFull(const Frame& next, bool utf8) {
  std::string out;
  // Allows three bytes a cell, the longest UTF-8 form of a glyph in the table, plus some for
  // sequences. It is only a first size; the string grows when many colour changes need more.
  out.reserve(static_cast<std::size_t>(kScreenWidth * kScreenHeight) * 3 + 256);
  out += kHideCursor;
  // Reset comes before the erase because many terminals fill erased cells with the current
  // background colour.
  out += kResetAttributes;
  out += kHome;
  out += kEraseScreen;
  FrameState state;
  // The cursor counts as unknown after column 79, so each row starts with its own move. No line
  // end is sent, and nothing scrolls.
  for (int r = 0; r < next.rowCount; ++r) {
    for (int c = 0; c < kScreenWidth; ++c) {
      appendCell(out, state, r, c,
                 next.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], utf8);
    }
  }
  appendCursorMove(out, next.cursorRow, next.cursorCol);
  out += kShowCursor;
  return out;
}

std::string renderLines(const std::vector<ScreenRow>& lines, bool utf8) {
  std::string out{kResetAttributes};
  out += kEraseScreen;
  out += kHome;
  for (const ScreenRow& row : lines) {
    std::size_t end = row.size();
    // A space on a coloured background is visible, so trimming stops there; the text colour of a
    // blank is ignored.
    while (end > 0 && (row[end - 1].ch == ' ' || row[end - 1].ch == 0) && row[end - 1].bg == 0) {
      --end;
    }
    // Starts afresh for each line, because the line before it left the terminal with reset
    // attributes.
    bool coloured = false;
    Cell last;
    for (std::size_t c = 0; c < end; ++c) {
      const Cell& cell = row[c];
      if (!coloured || cell.fg != last.fg || cell.bg != last.bg || cell.blink != last.blink) {
        out += sgrAttributes(cell, coloured && last.blink);
        coloured = true;
        last = cell;
      }
      appendGlyph(out, cell.ch, utf8);
    }
    // Colours are reset before the line end so that a line scrolled in does not take on the
    // background. A row trimmed to nothing had no colours and sends only CR LF.
    if (coloured) out += kResetAttributes;
    out += kLineEnd;
  }
  return out;
}

}  // namespace pw
