// The console's front end: presents the screen model on the terminal the program runs in
// (or has it written as a plain text log when the output is not a terminal) and hands
// the keys the device reads to the console. The system's side of it is the platform's
// terminal device, which shows the frames and gives the keys on every host.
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

#include <deque>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "console/sized_view.h"
#include "console/text_log.h"
#include "platform/clock.h"
#include "platform/native_handle.h"
#include "platform/result.h"
#include "platform/terminal_device.h"

namespace pw {

inline constexpr int kRefreshIntervalMs = 50;  // least time between refreshes while printing

struct Terminal {
  TerminalDevice device;  // its outputIsTerminal() false: the output is a plain text log
  TextLog log;            // what the log has of the screens, when it is one
  SizedView sized;        // the terminal's size at the last refresh, the size notice
  bool bellPending = false;
  Clock::time_point lastRefresh{};
};

// Opens the front end on `input` and `output`: opens the terminal device (the
// character set from the environment's locale, raw mode, signal handlers). Fails as
// openDevice does; then nothing has changed.
Result<void> openTerminal(Terminal& terminal, NativeHandle input, NativeHandle output);

// Puts the terminal back as it was (closeDevice). Does not show the screen
// (flushConsole does). Safe to call twice.
void closeTerminal(Terminal& terminal);

// The console's hooks; the shell never calls these itself.

// Where the screen's rows that scroll off the top are to go: the log's, when the output
// is one; null for a terminal, which needs none.
std::vector<ScreenRow>* terminalScrolledRows(Terminal& terminal);

// After output changed `screen`: shows it when the last refresh is 50 ms old.
void terminalAfterOutput(Terminal& terminal, const Screen& screen);
// Before `screen` is cleared: a log takes down the whole screen.
void terminalBeforeClear(Terminal& terminal, const Screen& screen);
// Shows `screen` now (a log takes the rows that scrolled off).
void terminalRefresh(Terminal& terminal, const Screen& screen);
// At the end: shows `screen` and leaves the cursor at the start of an empty line below
// its last text; a log takes down the whole screen.
void terminalFlush(Terminal& terminal, const Screen& screen);
// Shows `screen` (a log gets it up to the cursor), then blocks until at least one key
// is in `keys`. Keys typed while only the size notice stands are dropped with a bell.
// Returns false when none can come any more (the input ended or hung up).
bool terminalWaitKeys(Terminal& terminal, const Screen& screen, std::deque<Key>& keys);
// Adds the keys that have already arrived to `keys`, without blocking (beyond the
// escape wait when a sequence has only begun).
void terminalTakeKeys(Terminal& terminal, const Screen& screen, std::deque<Key>& keys);
// Shows `screen`, empties `keys` and drops the input already sent, then waits
// `milliseconds` or until a key arrives; that key is not read, so it stays in the input.
void terminalPause(Terminal& terminal, const Screen& screen, std::deque<Key>& keys,
                   int milliseconds);
// Shows `screen`, then waits `milliseconds` without reading input (redrawing on a resize).
void terminalSleep(Terminal& terminal, const Screen& screen, int milliseconds);
// Rings the bell with the next refresh (a log has no bell).
void terminalBell(Terminal& terminal);

}  // namespace pw
