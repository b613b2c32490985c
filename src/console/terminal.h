// The POSIX front end of the console: shows the screen model on the terminal the
// program runs in (or writes it as a plain text log when the output is not a terminal)
// and turns the input's bytes into keys (a terminal in raw mode, or any other input's
// bytes as they come).
//
// Use from main:
//   Terminal terminal;
//   if (std::optional<FsError> error = openTerminal(terminal, STDIN_FILENO, STDOUT_FILENO))
//     { report it; return 1; }
//   Console console;
//   console.terminal = &terminal;
//   int status = ...run the shell...;
//   flushConsole(console);    // the last screen stays on the terminal
//   closeTerminal(terminal);  // the destructor does it too
//   return status;
// While it is open, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE put the terminal's
// settings back and end the program at once with status 128 + the signal (130 for
// Ctrl-C). Only one Terminal can be open at a time.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "bbsdata/file_system.h"
#include "console/console.h"
#include "console/screen.h"

namespace pw {

inline constexpr int kRefreshIntervalMs = 50;  // least time between refreshes while printing
inline constexpr int kEscapeWaitMs = 50;  // how long an Escape waits for the rest of a sequence
inline constexpr std::size_t kFatalSignalCount = 5;

struct Terminal {
  int inFd = -1;
  int outFd = -1;
  bool isOpen = false;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;  // false: the output is a plain text log
  bool utf8 = false;              // glyphs in UTF-8, else ASCII stand-ins (the log is UTF-8)
  bool rawMode = false;           // `savedSettings` must be put back
  termios savedSettings{};

  // Input.
  std::string inputBytes;  // read, not yet decoded (the start of a sequence)
  bool inputEnded = false;

  // Terminal output.
  Screen shown;             // what the terminal shows, when `shownValid`
  bool shownValid = false;  // false: the next refresh draws everything
  int columns = 0;          // the terminal's size at the last refresh (0: unknown)
  int lines = 0;
  bool noticeShown = false;  // the "too small" notice stands on the terminal
  bool bellPending = false;
  bool outputFailed = false;  // a write failed: the output is gone, nothing more is sent
  std::chrono::steady_clock::time_point lastRefresh{};

  // Log output.
  bool logDirty = false;           // printed on since the screen last went to the log
  bool logScreenHasLines = false;  // the current screen has put lines in the log
  bool logSeparatorDue = false;    // the next line begins a new screen

  // Signal dispositions from before opening, put back when closing.
  std::array<struct sigaction, kFatalSignalCount> savedActions{};
  std::array<bool, kFatalSignalCount> actionReplaced{};
  struct sigaction savedResizeAction {};
  bool resizeActionReplaced = false;

  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();
};

// Opens the front end on `inFd` and `outFd`: sets LC_CTYPE from the environment and
// picks UTF-8 or ASCII glyphs by its character set, puts an input terminal in raw mode
// (signal keys still work), turns an output terminal's autowrap off and installs the
// signal handlers. Fails when the input terminal's settings cannot be read or changed,
// or when another Terminal is open; then nothing has changed.
std::optional<FsError> openTerminal(Terminal& terminal, int inFd, int outFd);

// Puts the terminal back as it was: attributes reset, autowrap on, cursor shown, the
// saved settings and signal handlers restored. Does not show the screen (flushConsole
// does). Safe to call twice.
void closeTerminal(Terminal& terminal);

// True when the character set of the locale in LC_CTYPE is UTF-8.
bool localeIsUtf8();

// The console's hooks; the shell never calls these itself.

// After output changed `screen`: shows it when the last refresh is 50 ms old.
void terminalAfterOutput(Terminal& terminal, Screen& screen);
// Before `screen` is cleared: a log takes down the whole screen.
void terminalBeforeClear(Terminal& terminal, Screen& screen);
// Shows `screen` now (a log takes the rows that scrolled off).
void terminalRefresh(Terminal& terminal, Screen& screen);
// At the end: shows `screen`; a log takes down the whole screen.
void terminalFlush(Terminal& terminal, Screen& screen);
// Shows `screen`, then blocks until at least one key is in `keys`. Returns false when
// none can come any more (the input ended or hung up).
bool terminalWaitKeys(Terminal& terminal, Screen& screen, std::deque<Key>& keys);
// Adds the keys that have already arrived to `keys`, without blocking (beyond the
// escape wait when a sequence has only begun).
void terminalTakeKeys(Terminal& terminal, Screen& screen, std::deque<Key>& keys);
// Shows `screen`, empties `keys` and drops the input already sent, then waits
// `milliseconds` or until a key arrives; that key is left in `keys`.
void terminalPause(Terminal& terminal, Screen& screen, std::deque<Key>& keys, int milliseconds);
// Rings the bell with the next refresh (a log has no bell).
void terminalBell(Terminal& terminal);

}  // namespace pw
