// What a caller's ANSI terminal of 80 columns is left showing after the BBS types a
// file to it: one interpreter of the bytes, pure code, for every view of a display file
// (the caller's screen, the file view, the page) and for the notes on what a file does
// to a caller's screen.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "codec/cells.h"

namespace pw {

// The caller terminal heights the viewer offers: most telnet clients and a terminal
// program with a status line give 24 rows, a PC's own screen 25.
inline constexpr int kCallerRows = 24;
inline constexpr int kCallerRowsTall = 25;

// Distinct sequences named in `unhandled`, at most: a file of noise names no more.
inline constexpr std::size_t kMaxUnhandledNames = 8;
// The longest name given there; a longer sequence is cut and ends in "...".
inline constexpr std::size_t kMaxUnhandledNameBytes = 24;

struct CallerTerminalOptions {
  // iCE colours: the blink attribute gives a bright background instead of blinking.
  bool ice = false;
  // How many of the rows that scroll off the top (since the last clear) to keep, the
  // newest; the file view shows them above the screen.
  std::size_t keepScrolled = 0;
};

// The interpreter's whole state. Fed in pieces by typeToTerminal, it carries a sequence
// cut between two pieces over; read it through callerScreen.
struct CallerTerminal {
  CallerTerminalOptions options;
  std::vector<ScreenRow> rows;  // a ring: rows[top] is the screen's first row
  std::size_t top = 0;
  int row = 0;
  int col = 0;
  int savedRow = 0;
  int savedCol = 0;
  bool autoWrap = true;
  // The attributes characters are drawn in: ANSI colour numbers made PC palette ones.
  unsigned char fg = 7;
  unsigned char bg = 0;
  bool bright = false;
  bool blink = false;
  bool reverse = false;
  bool conceal = false;

  std::size_t scrolledAway = 0;  // rows scrolled off the top since the last clear
  std::deque<ScreenRow> scrolledOff;

  // Facts about the bytes typed, for notes and checks.
  bool ended = false;                  // a Ctrl-Z ended the file: what follows is not shown
  std::size_t clears = 0;              // form feeds and erases of the whole display
  std::size_t lastColumnWrites = 0;    // characters drawn in the 80th column
  std::vector<std::string> unhandled;  // sequences read and not acted on, each once

  // A sequence begun: its bytes so far (ESC first), empty when none; `pendingCut` when
  // it ran past what is kept of it.
  std::string pending;
  bool pendingCut = false;
  // The numbers of the sequence being acted on, kept between sequences so that a file
  // of thousands of them is read without an allocation for each.
  std::vector<int> numbers;
};

// A terminal of `rows` rows (1 or more; fewer is taken as 1) and 80 columns, cleared,
// grey on black, the cursor top left, auto-wrap on.
CallerTerminal startCallerTerminal(int rows, CallerTerminalOptions options = {});

// Types `bytes` on `terminal`. Never fails; what the interpreter understands:
//  - CR to column 1; LF down one row, keeping the column; BS left one column, stopping
//    at the first; TAB to the next multiple of 8, stopping at column 80; FF clears the
//    screen and puts the cursor top left; BEL, NUL, 0x02 and 0x03 draw nothing; Ctrl-Z
//    ends the file (`ended`: nothing after it is typed, a SAUCE record included); every
//    other control byte draws its code page 437 glyph.
//  - ESC "[" row ";" col "H" (or "f"), 1 by default, kept on the screen; "A" "B" "C"
//    "D" up, down, forward, back (1 by default, stopping at the edges); "J" erase in
//    display (0 to the end, 1 from the start, 2 all and the cursor top left); "K" erase
//    in line (0, 1, 2); "s" and "u" (ESC "7" and ESC "8") save and restore the cursor's
//    place; "?7h" and "?7l" auto-wrap on and off; "m" with 0, 1, 5, 7, 8, 22, 25, 27, 28,
//    30-37, 39, 40-47, 49 (none is 0). Anything else is read to its end, draws nothing
//    and is named in `unhandled`; a byte that breaks a sequence ends it and is read as
//    it stands.
//  - A character drawn in the 80th column moves the cursor to the start of the next row
//    at once (with auto-wrap off it stays there). Moving down from the last row scrolls
//    the top row away and brings in a blank row; erased and scrolled-in cells are
//    blanks on the background then in force.
void typeToTerminal(CallerTerminal& terminal, std::string_view bytes);

struct CallerScreen {
  std::vector<ScreenRow> rows;  // the terminal's rows, top first
  int cursorRow = 0;            // 0-based, where the BBS goes on writing
  int cursorCol = 0;
  // Rows that scrolled off the top since the last clear: on a terminal of unlimited
  // height the file would fill `scrolledAway` + rows.size() rows, the cursor's included.
  std::size_t scrolledAway = 0;
  // The newest of those rows, as many as were kept, oldest first.
  std::vector<ScreenRow> scrolledOff;
};

// What `terminal` shows now.
CallerScreen callerScreen(const CallerTerminal& terminal);

// `bytes` typed on a fresh terminal of `rows` rows, and what it shows.
CallerScreen typeToCaller(std::string_view bytes, int rows, CallerTerminalOptions options = {});

}  // namespace pw
