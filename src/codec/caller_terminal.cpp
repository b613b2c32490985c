// The caller's terminal: an 80-column ANSI screen of a fixed height, read one byte at a
// time so that a sequence cut between two pieces of input carries over.
#include "codec/caller_terminal.h"

#include <algorithm>
#include <array>

namespace pw {
namespace {

constexpr unsigned char kNul = 0x00;
constexpr unsigned char kLeadStart = 0x02;  // the BBS's codes in a display file's lead line
constexpr unsigned char kLeadEnd = 0x03;
constexpr unsigned char kBell = 0x07;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kTab = 0x09;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kFormFeed = 0x0C;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kEndOfFile = 0x1A;  // Ctrl-Z: a SAUCE record may follow
constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr int kTabStop = 8;
constexpr unsigned char kDefaultFg = 7;
constexpr unsigned char kDefaultBg = 0;
constexpr unsigned char kBrightBit = 8;
constexpr int kLastColumn = kScreenWidth - 1;
// A sequence longer than this is still read to its end, but only this much is kept.
constexpr std::size_t kMaxSequenceBytes = 64;
constexpr int kMaxParameter = 9999;
constexpr std::string_view kEscName = "ESC";
constexpr std::string_view kSaveCursor =
    "\x1b"
    "7";
constexpr std::string_view kRestoreCursor =
    "\x1b"
    "8";
constexpr std::string_view kCutName = "...";

bool inRange(unsigned char ch, unsigned char low, unsigned char high) {
  return ch >= low && ch <= high;
}
bool isParameterByte(unsigned char ch) {
  return inRange(ch, 0x30, 0x3F);
}
bool isIntermediateByte(unsigned char ch) {
  return inRange(ch, 0x20, 0x2F);
}
bool isFinalByte(unsigned char ch) {
  return inRange(ch, 0x40, 0x7E);
}

Cell blank(const CallerTerminal& t) {
  return Cell{' ', kDefaultFg, t.bg};
}

ScreenRow& rowAt(CallerTerminal& t, int r) {
  // `top` and `r` are both rows of the screen: one subtraction wraps them, where a
  // division for every character drawn would cost more than the drawing.
  std::size_t index = t.top + static_cast<std::size_t>(r);
  if (index >= t.rows.size()) index -= t.rows.size();
  return t.rows[index];
}

int screenRows(const CallerTerminal& t) {
  return static_cast<int>(t.rows.size());
}

void clearScreen(CallerTerminal& t) {
  for (ScreenRow& r : t.rows) r.fill(blank(t));
  t.top = 0;
  t.row = t.col = 0;
  t.scrolledAway = 0;
  t.scrolledOff.clear();
}

// Down one row, scrolling at the last.
void down(CallerTerminal& t) {
  if (t.row + 1 < screenRows(t)) {
    ++t.row;
  } else {
    ScreenRow& leaving = t.rows[t.top];
    if (t.options.keepScrolled > 0) {
      t.scrolledOff.push_back(leaving);
      if (t.scrolledOff.size() > t.options.keepScrolled) t.scrolledOff.pop_front();
    }
    leaving.fill(blank(t));
    t.top = (t.top + 1) % t.rows.size();
    ++t.scrolledAway;
  }
}

// The cell a character is drawn in with the attributes in force. Reverse swaps the two
// colours and leaves bright on the one drawn in front; concealed text is drawn in the
// background's colour; iCE colours show blink as a bright background.
Cell drawnCell(const CallerTerminal& t, unsigned char ch) {
  unsigned char fg = t.reverse ? t.bg : t.fg;
  unsigned char bg = t.reverse ? t.fg : t.bg;
  if (t.bright) fg = static_cast<unsigned char>(fg | kBrightBit);
  bool blink = t.blink;
  if (blink && t.options.ice) {
    bg = static_cast<unsigned char>(bg | kBrightBit);
    blink = false;
  }
  if (t.conceal) fg = bg;
  return Cell{ch, fg, bg, blink};
}

void draw(CallerTerminal& t, unsigned char ch) {
  rowAt(t, t.row)[static_cast<std::size_t>(t.col)] = drawnCell(t, ch);
  if (t.col < kLastColumn) {
    ++t.col;
    return;
  }
  ++t.lastColumnWrites;
  if (t.autoWrap) {
    t.col = 0;
    down(t);
  }
}

void control(CallerTerminal& t, unsigned char ch) {
  switch (ch) {
    case kCarriageReturn:
      t.col = 0;
      break;
    case kLineFeed:
      down(t);
      break;
    case kFormFeed:
      clearScreen(t);
      ++t.clears;
      break;
    case kBackspace:
      if (t.col > 0) --t.col;
      break;
    case kTab:
      t.col = std::min(kLastColumn, (t.col / kTabStop + 1) * kTabStop);
      break;
    case kEndOfFile:
      t.ended = true;
      break;
    case kNul:
    case kBell:
    case kLeadStart:
    case kLeadEnd:
      break;
    default:
      draw(t, ch);  // a PC shows the other control bytes as glyphs, and drawn art uses them
      break;
  }
}

void noteUnhandled(CallerTerminal& t, std::string_view sequence) {
  std::string name(kEscName);
  name += sequence.substr(1);  // the ESC byte named
  if (name.size() > kMaxUnhandledNameBytes) {
    name.resize(kMaxUnhandledNameBytes - kCutName.size());
    name += kCutName;
  }
  if (t.unhandled.size() >= kMaxUnhandledNames) return;
  if (std::find(t.unhandled.begin(), t.unhandled.end(), name) != t.unhandled.end()) return;
  t.unhandled.push_back(std::move(name));
}

// Erases cells [from, to) of row `r`.
void eraseCells(CallerTerminal& t, int r, int from, int to) {
  ScreenRow& cells = rowAt(t, r);
  for (int c = from; c < to; ++c) cells[static_cast<std::size_t>(c)] = blank(t);
}

bool eraseInLine(CallerTerminal& t, int mode) {
  switch (mode) {
    case 0:
      eraseCells(t, t.row, t.col, kScreenWidth);
      return true;
    case 1:
      eraseCells(t, t.row, 0, t.col + 1);
      return true;
    case 2:
      eraseCells(t, t.row, 0, kScreenWidth);
      return true;
    default:
      return false;
  }
}

bool eraseInDisplay(CallerTerminal& t, int mode) {
  switch (mode) {
    case 0:
      eraseCells(t, t.row, t.col, kScreenWidth);
      for (int r = t.row + 1; r < screenRows(t); ++r) eraseCells(t, r, 0, kScreenWidth);
      return true;
    case 1:
      for (int r = 0; r < t.row; ++r) eraseCells(t, r, 0, kScreenWidth);
      eraseCells(t, t.row, 0, t.col + 1);
      return true;
    case 2:
      // As a PC's ANSI driver does, the cursor goes home too.
      clearScreen(t);
      ++t.clears;
      return true;
    default:
      return false;
  }
}

// One SGR number; false for one the interpreter does not act on.
bool graphicRendition(CallerTerminal& t, int value) {
  if (value >= 30 && value <= 37) {
    t.fg = kAnsiPcColour[static_cast<std::size_t>(value - 30)];
  } else if (value >= 40 && value <= 47) {
    t.bg = kAnsiPcColour[static_cast<std::size_t>(value - 40)];
  } else {
    switch (value) {
      case 0:
        t.fg = kDefaultFg;
        t.bg = kDefaultBg;
        t.bright = t.blink = t.reverse = t.conceal = false;
        break;
      case 1:
        t.bright = true;
        break;
      case 5:
        t.blink = true;
        break;
      case 7:
        t.reverse = true;
        break;
      case 8:
        t.conceal = true;
        break;
      case 22:
        t.bright = false;
        break;
      case 25:
        t.blink = false;
        break;
      case 27:
        t.reverse = false;
        break;
      case 28:
        t.conceal = false;
        break;
      case 39:
        t.fg = kDefaultFg;
        break;
      case 49:
        t.bg = kDefaultBg;
        break;
      default:
        return false;
    }
  }
  return true;
}

// The numbers of a sequence's parameters, ';' between them; an empty one is 0. False
// when the parameters hold anything else (a sub-parameter, a private marker).
bool parameters(std::string_view text, std::vector<int>& out) {
  out.clear();
  int value = 0;
  for (char c : text) {
    if (c == ';') {
      out.push_back(value);
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = std::min(kMaxParameter, value * 10 + (c - '0'));
    } else {
      return false;
    }
  }
  out.push_back(value);
  return true;
}

// The first parameter as a count: 1 when it is missing or 0.
int countOf(const std::vector<int>& numbers, std::size_t i = 0) {
  return i < numbers.size() && numbers[i] > 0 ? numbers[i] : 1;
}

void placeCursor(CallerTerminal& t, int row, int col) {
  t.row = std::clamp(row, 0, screenRows(t) - 1);
  t.col = std::clamp(col, 0, kLastColumn);
}

// Acts on one whole control sequence (ESC "[" ... final); false when it is not one the
// interpreter acts on.
bool controlSequence(CallerTerminal& t, std::string_view sequence) {
  const char final = sequence.back();
  const std::string_view body = sequence.substr(2, sequence.size() - 3);
  if (body == "?7" && (final == 'h' || final == 'l')) {
    t.autoWrap = final == 'h';
    return true;
  }
  std::vector<int>& numbers = t.numbers;
  if (!parameters(body, numbers)) return false;
  switch (final) {
    case 'H':
    case 'f':
      placeCursor(t, countOf(numbers, 0) - 1, countOf(numbers, 1) - 1);
      return true;
    case 'A':
      placeCursor(t, t.row - countOf(numbers), t.col);
      return true;
    case 'B':
      placeCursor(t, t.row + countOf(numbers), t.col);
      return true;
    case 'C':
      placeCursor(t, t.row, t.col + countOf(numbers));
      return true;
    case 'D':
      placeCursor(t, t.row, t.col - countOf(numbers));
      return true;
    case 'J':
      return numbers.size() == 1 && eraseInDisplay(t, numbers[0]);
    case 'K':
      return numbers.size() == 1 && eraseInLine(t, numbers[0]);
    case 's':
      t.savedRow = t.row;
      t.savedCol = t.col;
      return true;
    case 'u':
      placeCursor(t, t.savedRow, t.savedCol);
      return true;
    case 'm': {
      bool all = true;
      for (int value : numbers) {
        // 38 and 48 take colours of their own after them: none of those is read as SGR.
        if (value == 38 || value == 48) return false;
        all = graphicRendition(t, value) && all;
      }
      return all;
    }
    default:
      return false;
  }
}

// ESC, any intermediate bytes and a final one: only ESC 7 and ESC 8 act.
void escapeSequence(CallerTerminal& t, std::string_view sequence) {
  if (sequence == kSaveCursor) {
    t.savedRow = t.row;
    t.savedCol = t.col;
  } else if (sequence == kRestoreCursor) {
    placeCursor(t, t.savedRow, t.savedCol);
  } else {
    noteUnhandled(t, sequence);
  }
}

void typeByte(CallerTerminal& t, unsigned char ch) {
  if (!t.pending.empty()) {
    const bool controlSeq = t.pending.size() > 1 && t.pending[1] == '[';
    if (!controlSeq && t.pending.size() == 1 && ch == '[') {
      t.pending.push_back('[');
      return;
    }
    if (!controlSeq && isIntermediateByte(ch)) {
      if (t.pending.size() < kMaxSequenceBytes) t.pending.push_back(static_cast<char>(ch));
      return;
    }
    if (!controlSeq && inRange(ch, 0x30, 0x7E)) {
      std::string sequence = std::move(t.pending);
      t.pending.clear();
      sequence.push_back(static_cast<char>(ch));
      escapeSequence(t, sequence);
      return;
    }
    if (controlSeq && (isParameterByte(ch) || isIntermediateByte(ch))) {
      if (t.pending.size() < kMaxSequenceBytes) {
        t.pending.push_back(static_cast<char>(ch));
      } else {
        t.pendingCut = true;
      }
      return;
    }
    if (controlSeq && isFinalByte(ch)) {
      std::string sequence = std::move(t.pending);
      sequence.push_back(static_cast<char>(ch));
      const bool cut = t.pendingCut;
      t.pending.clear();
      t.pendingCut = false;
      if (cut || !controlSequence(t, sequence)) noteUnhandled(t, sequence);
      return;
    }
    // A byte that breaks a sequence ends it and is read as it stands.
    noteUnhandled(t, t.pending);
    t.pending.clear();
    t.pendingCut = false;
  }
  if (ch == kEsc) {
    t.pending.push_back(static_cast<char>(kEsc));
  } else if (ch < kFirstPrintable) {
    control(t, ch);
  } else {
    draw(t, ch);
  }
}

}  // namespace

CallerTerminal startCallerTerminal(int rows, CallerTerminalOptions options) {
  CallerTerminal t;
  t.options = options;
  t.rows.assign(static_cast<std::size_t>(rows < 1 ? 1 : rows), ScreenRow{});
  clearScreen(t);
  return t;
}

void typeToTerminal(CallerTerminal& terminal, std::string_view bytes) {
  for (char c : bytes) {
    if (terminal.ended) return;
    typeByte(terminal, static_cast<unsigned char>(c));
  }
}

CallerScreen callerScreen(const CallerTerminal& terminal) {
  CallerScreen screen;
  const std::size_t count = terminal.rows.size();
  screen.rows.reserve(count);
  for (std::size_t r = 0; r < count; ++r) {
    screen.rows.push_back(terminal.rows[(terminal.top + r) % count]);
  }
  screen.cursorRow = terminal.row;
  screen.cursorCol = terminal.col;
  screen.scrolledAway = terminal.scrolledAway;
  screen.scrolledOff.assign(terminal.scrolledOff.begin(), terminal.scrolledOff.end());
  return screen;
}

CallerScreen typeToCaller(std::string_view bytes, int rows, CallerTerminalOptions options) {
  CallerTerminal terminal = startCallerTerminal(rows, options);
  typeToTerminal(terminal, bytes);
  return callerScreen(terminal);
}

}  // namespace pw
