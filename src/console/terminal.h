// The console's front end: shows the screen model on the terminal the program runs in
// (or writes it as a plain text log when the output is not a terminal) and turns the
// input's bytes into keys (a terminal in raw mode, or any other input's bytes as they
// come). The system's side of it is the platform's terminal device.
//
// Use from main:
//   Terminal terminal;
//   if (Result<void> opened = openTerminal(terminal, standardInput(), standardOutput());
//       !opened) { report opened.error(); return 1; }
//   Console console;
//   console.terminal = &terminal;
//   int status = ...run the shell...;
//   flushConsole(console);    // the last screen stays on the terminal
//   closeTerminal(terminal);  // the destructor does it too
//   return status;
#pragma once

#include <chrono>
#include <deque>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "platform/native_handle.h"
#include "platform/result.h"
#include "platform/terminal_device.h"

namespace pw {

inline constexpr int kRefreshIntervalMs = 50;  // least time between refreshes while printing
inline constexpr int kEscapeWaitMs = 50;  // how long an Escape waits for the rest of a sequence

struct Terminal {
  TerminalDevice device;  // its `outputIsTerminal` false: the output is a plain text log
  bool utf8 = false;      // glyphs in UTF-8, else ASCII stand-ins (the log is UTF-8)

  // Input.
  std::string inputBytes;  // read, not yet decoded (the start of a sequence)

  // Terminal output.
  Screen shown;             // what the terminal shows, when `shownValid`
  bool shownValid = false;  // false: the next refresh draws everything
  int columns = 0;          // the terminal's size at the last refresh (0: unknown)
  int lines = 0;
  bool noticeShown = false;  // the "too small" notice stands on the terminal
  bool bellPending = false;
  std::chrono::steady_clock::time_point lastRefresh{};

  // Log output.
  bool logDirty = false;           // printed on since the screen last went to the log
  bool logScreenHasLines = false;  // the current screen has put lines in the log
  bool logSeparatorDue = false;    // the next line begins a new screen
  int logRow = 0;                  // the first row of the screen not wholly in the log
  std::string logPartial;          // what the log has of that row, when the cursor stood on it
};

// Opens the front end on `input` and `output`: takes the character type from the
// environment's locale and picks UTF-8 or ASCII glyphs by its character set, then
// opens the terminal device (raw mode, signal handlers). Fails as openDevice does;
// then nothing has changed.
Result<void> openTerminal(Terminal& terminal, NativeHandle input, NativeHandle output);

// Puts the terminal back as it was (closeDevice). Does not show the screen
// (flushConsole does). Safe to call twice.
void closeTerminal(Terminal& terminal);

// The console's hooks; the shell never calls these itself.

// After output changed `screen`: shows it when the last refresh is 50 ms old.
void terminalAfterOutput(Terminal& terminal, Screen& screen);
// Before `screen` is cleared: a log takes down the whole screen.
void terminalBeforeClear(Terminal& terminal, Screen& screen);
// Shows `screen` now (a log takes the rows that scrolled off).
void terminalRefresh(Terminal& terminal, Screen& screen);
// At the end: shows `screen` and leaves the cursor at the start of an empty line below
// its last text; a log takes down the whole screen.
void terminalFlush(Terminal& terminal, Screen& screen);
// Shows `screen` (a log gets it up to the cursor), then blocks until at least one key
// is in `keys`. Keys typed while only the size notice stands are dropped with a bell.
// Returns false when none can come any more (the input ended or hung up).
bool terminalWaitKeys(Terminal& terminal, Screen& screen, std::deque<Key>& keys);
// Adds the keys that have already arrived to `keys`, without blocking (beyond the
// escape wait when a sequence has only begun).
void terminalTakeKeys(Terminal& terminal, Screen& screen, std::deque<Key>& keys);
// Shows `screen`, empties `keys` and drops the input already sent, then waits
// `milliseconds` or until a key arrives; that key is not read, so it stays in the input.
void terminalPause(Terminal& terminal, Screen& screen, std::deque<Key>& keys, int milliseconds);
// Shows `screen`, then waits `milliseconds` without reading input (redrawing on a resize).
void terminalSleep(Terminal& terminal, Screen& screen, int milliseconds);
// Rings the bell with the next refresh (a log has no bell).
void terminalBell(Terminal& terminal);

}  // namespace pw
