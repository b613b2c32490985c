// Terminal I/O: raw mode and its restoring on every way out, frames written in one call,
// the plain text log, and blocking waits for keys.
#include "console/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <string_view>

#include "console/key_decode.h"
#include "console/render.h"

namespace pw {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<int, kFatalSignalCount> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                                              SIGPIPE};
constexpr int kSignalExitBase = 128;
constexpr std::size_t kReadChunk = 4096;
constexpr int kDrainReads = 64;  // bounds the discarding of input that never stops coming

constexpr std::string_view kAutowrapOff = "\x1b[?7l";
// Attributes reset, autowrap on, cursor shown.
constexpr std::string_view kRestoreSequence = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::string_view kClearForNotice = "\x1b[0m\x1b[H\x1b[2J";
constexpr char kBell = '\a';
constexpr std::string_view kLogSeparator = "\f\n";

// What a signal handler needs to put the terminal back before the program ends. A
// handler can reach only static data, so this is the one piece of process-wide state:
// filled by openTerminal, emptied by closeTerminal, read only by onFatalSignal.
struct SignalRestore {
  volatile std::sig_atomic_t armed = 0;
  int inFd = -1;
  int outFd = -1;
  bool rawMode = false;
  bool outputIsTerminal = false;
  termios settings{};
};
SignalRestore signalRestore;

// Only async-signal-safe calls here.
void onFatalSignal(int signalNumber) {
  if (signalRestore.armed != 0) {
    if (signalRestore.rawMode) tcsetattr(signalRestore.inFd, TCSANOW, &signalRestore.settings);
    if (signalRestore.outputIsTerminal) {
      static constexpr char kSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";
      if (write(signalRestore.outFd, kSequence, sizeof kSequence - 1) < 0) {
        // Nothing more can be done on the way out.
      }
    }
  }
  _exit(kSignalExitBase + signalNumber);
}

// A resize only needs to interrupt a wait, which then redraws.
void onResize(int) {}

void writeAll(Terminal& terminal, std::string_view data) {
  while (!data.empty() && !terminal.outputFailed) {
    const ssize_t n = write(terminal.outFd, data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{terminal.outFd, POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) terminal.outputFailed = true;
    } else {
      terminal.outputFailed = true;
    }
  }
}

std::string sizeNotice(int columns, int lines) {
  std::string text = "Panelwright needs 80 x 25; this terminal is " + std::to_string(columns) +
                     " x " + std::to_string(lines) + ".";
  if (text.size() > static_cast<std::size_t>(columns))
    text.resize(static_cast<std::size_t>(columns));
  return text;
}

void showOnTerminal(Terminal& terminal, Screen& screen) {
  screen.scrolledOff.clear();
  winsize size{};
  int columns = 0;
  int lines = 0;
  if (ioctl(terminal.outFd, TIOCGWINSZ, &size) == 0) {
    columns = size.ws_col;
    lines = size.ws_row;
  }
  if (columns != terminal.columns || lines != terminal.lines) {
    // Terminals move or drop text on a resize: draw everything again.
    terminal.columns = columns;
    terminal.lines = lines;
    terminal.shownValid = false;
    terminal.noticeShown = false;
  }
  std::string frame;
  if (terminal.bellPending) {
    frame.push_back(kBell);
    terminal.bellPending = false;
  }
  const bool tooSmall =
      columns > 0 && lines > 0 && (columns < kScreenWidth || lines < kScreenHeight);
  if (tooSmall) {
    if (!terminal.noticeShown) {
      frame += kClearForNotice;
      frame += sizeNotice(columns, lines);
      terminal.noticeShown = true;
    }
    terminal.shownValid = false;
  } else {
    frame += terminal.shownValid ? renderChanges(terminal.shown, screen, terminal.utf8)
                                 : renderFull(screen, terminal.utf8);
    terminal.shown = screen;
    terminal.shownValid = true;
  }
  writeAll(terminal, frame);
}

// Puts what left `screen` into the log: the rows that scrolled off, and with
// `wholeScreen` the screen itself down to its last row that is not blank.
void writeLog(Terminal& terminal, Screen& screen, bool wholeScreen) {
  std::string out;
  auto addLine = [&](const ScreenRow& row) {
    if (terminal.logSeparatorDue) {
      out += kLogSeparator;
      terminal.logSeparatorDue = false;
    }
    out += rowLogText(row);
    out.push_back('\n');
    terminal.logScreenHasLines = true;
  };
  for (const ScreenRow& row : screen.scrolledOff) addLine(row);
  screen.scrolledOff.clear();
  if (wholeScreen && terminal.logDirty) {
    int last = kScreenHeight - 1;
    while (last >= 0 && rowLogText(screen.rows[static_cast<std::size_t>(last)]).empty()) --last;
    for (int r = 0; r <= last; ++r) addLine(screen.rows[static_cast<std::size_t>(r)]);
    terminal.logDirty = false;
    if (terminal.logScreenHasLines) terminal.logSeparatorDue = true;
    terminal.logScreenHasLines = false;
  }
  writeAll(terminal, out);
}

enum class InputState { kBytes, kTimedOut, kEnded };

int millisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

// Waits up to `timeoutMs` (-1: without limit) for input and adds what one read gives to
// `inputBytes`. A signal (a resize) refreshes the screen and the wait goes on.
InputState readInput(Terminal& terminal, Screen& screen, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (terminal.inputEnded) return InputState::kEnded;
    pollfd in{terminal.inFd, POLLIN, 0};
    const int ready = poll(&in, 1, timeoutMs < 0 ? -1 : millisecondsUntil(deadline));
    if (ready < 0) {
      if (errno == EINTR) {
        terminalRefresh(terminal, screen);
        continue;
      }
      terminal.inputEnded = true;
      return InputState::kEnded;
    }
    if (ready == 0) return InputState::kTimedOut;
    if ((in.revents & POLLNVAL) != 0) {
      terminal.inputEnded = true;
      return InputState::kEnded;
    }
    char buffer[kReadChunk];
    const ssize_t got = read(terminal.inFd, buffer, sizeof buffer);
    if (got > 0) {
      terminal.inputBytes.append(buffer, static_cast<std::size_t>(got));
      return InputState::kBytes;
    }
    // A hangup that still has bytes to give shows POLLIN too, so an end is only taken
    // from read: 0 at the end of a pipe or file, EIO from a terminal that hung up.
    const bool retry = got < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                                      (in.revents & POLLHUP) == 0));
    if (!retry) {
      terminal.inputEnded = true;
      return InputState::kEnded;
    }
  }
}

// Moves the complete keys of `inputBytes` to `keys`; with `final`, a begun sequence too.
void decodeInput(Terminal& terminal, std::deque<Key>& keys, bool final) {
  std::string_view bytes = terminal.inputBytes;
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    DecodedKey decoded = decodeKey(bytes.substr(taken), terminal.utf8, final);
    if (decoded.needsMore) break;
    taken += decoded.length;
    if (!decoded.key.empty()) keys.push_back(std::move(decoded.key));
  }
  terminal.inputBytes.erase(0, taken);
}

// Waits `milliseconds` without input to watch (it has ended), redrawing on a resize.
void sleepFor(Terminal& terminal, Screen& screen, int milliseconds) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (int left = milliseconds; left > 0; left = millisecondsUntil(deadline)) {
    if (poll(nullptr, 0, left) < 0 && errno == EINTR) terminalRefresh(terminal, screen);
  }
}

bool sameCodeset(const char* codeset, std::string_view name) {
  std::string_view given = codeset;
  if (given.size() != name.size()) return false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    char c = given[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != name[i]) return false;
  }
  return true;
}

void restoreSignals(Terminal& terminal) {
  for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
    if (terminal.actionReplaced[i]) sigaction(kFatalSignals[i], &terminal.savedActions[i], nullptr);
    terminal.actionReplaced[i] = false;
  }
  if (terminal.resizeActionReplaced) sigaction(SIGWINCH, &terminal.savedResizeAction, nullptr);
  terminal.resizeActionReplaced = false;
}

void installSignals(Terminal& terminal) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onFatalSignal;
  for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
    struct sigaction old {};
    sigaction(kFatalSignals[i], nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: keep it so
    if (sigaction(kFatalSignals[i], &action, &terminal.savedActions[i]) == 0) {
      terminal.actionReplaced[i] = true;
    }
  }
  if (terminal.outputIsTerminal) {
    struct sigaction resize {};
    sigemptyset(&resize.sa_mask);
    resize.sa_handler = onResize;  // no SA_RESTART: the wait must be interrupted
    terminal.resizeActionReplaced = sigaction(SIGWINCH, &resize, &terminal.savedResizeAction) == 0;
  }
}

FsError terminalError(std::string_view what) {
  return FsError{"the terminal", std::string(what) + ": " + std::strerror(errno)};
}

}  // namespace

Terminal::~Terminal() {
  closeTerminal(*this);
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (sameCodeset(codeset, "UTF-8") || sameCodeset(codeset, "UTF8"));
}

std::optional<FsError> openTerminal(Terminal& terminal, int inFd, int outFd) {
  if (terminal.isOpen) closeTerminal(terminal);
  if (signalRestore.armed != 0) {
    return FsError{"the terminal", "it is already in use by this program"};
  }
  std::setlocale(LC_CTYPE, "");
  terminal.utf8 = localeIsUtf8();
  terminal.inFd = inFd;
  terminal.outFd = outFd;
  terminal.inputIsTerminal = isatty(inFd) == 1;
  terminal.outputIsTerminal = isatty(outFd) == 1;
  terminal.inputEnded = false;
  terminal.inputBytes.clear();
  terminal.outputFailed = false;
  terminal.shownValid = false;
  terminal.columns = terminal.lines = 0;
  terminal.noticeShown = terminal.bellPending = false;
  terminal.logDirty = terminal.logScreenHasLines = terminal.logSeparatorDue = false;

  termios raw{};
  if (terminal.inputIsTerminal) {
    if (tcgetattr(inFd, &terminal.savedSettings) != 0) {
      return terminalError("its settings could not be read");
    }
    raw = terminal.savedSettings;
    // Keys one by one, unechoed and untranslated (Enter stays CR); ISIG stays, so
    // Ctrl-C still raises SIGINT. Ctrl-Z would stop the program with the terminal
    // raw, so it is a key here, as it was on DOS.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  }

  signalRestore.inFd = inFd;
  signalRestore.outFd = outFd;
  signalRestore.rawMode = terminal.inputIsTerminal;
  signalRestore.outputIsTerminal = terminal.outputIsTerminal;
  signalRestore.settings = terminal.savedSettings;
  signalRestore.armed = 1;
  installSignals(terminal);

  if (terminal.inputIsTerminal) {
    if (tcsetattr(inFd, TCSANOW, &raw) != 0) {
      FsError error = terminalError("it could not be put in raw mode");
      restoreSignals(terminal);
      signalRestore.armed = 0;
      return error;
    }
    terminal.rawMode = true;
  }
  terminal.isOpen = true;
  if (terminal.outputIsTerminal) writeAll(terminal, kAutowrapOff);
  terminal.lastRefresh = Clock::now();
  return std::nullopt;
}

void closeTerminal(Terminal& terminal) {
  if (!terminal.isOpen) return;
  if (terminal.outputIsTerminal) writeAll(terminal, kRestoreSequence);
  if (terminal.rawMode) tcsetattr(terminal.inFd, TCSANOW, &terminal.savedSettings);
  terminal.rawMode = false;
  restoreSignals(terminal);
  signalRestore.armed = 0;
  terminal.isOpen = false;
}

void terminalRefresh(Terminal& terminal, Screen& screen) {
  if (terminal.outputIsTerminal) {
    showOnTerminal(terminal, screen);
  } else {
    writeLog(terminal, screen, false);
  }
  terminal.lastRefresh = Clock::now();
}

void terminalAfterOutput(Terminal& terminal, Screen& screen) {
  terminal.logDirty = true;
  if (Clock::now() - terminal.lastRefresh >= std::chrono::milliseconds(kRefreshIntervalMs)) {
    terminalRefresh(terminal, screen);
  }
}

void terminalBeforeClear(Terminal& terminal, Screen& screen) {
  if (!terminal.outputIsTerminal) writeLog(terminal, screen, true);
}

void terminalFlush(Terminal& terminal, Screen& screen) {
  terminalRefresh(terminal, screen);
  if (!terminal.outputIsTerminal) writeLog(terminal, screen, true);
}

bool terminalWaitKeys(Terminal& terminal, Screen& screen, std::deque<Key>& keys) {
  terminalRefresh(terminal, screen);
  while (keys.empty()) {
    if (terminal.inputEnded) {
      decodeInput(terminal, keys, true);
      return !keys.empty();
    }
    const bool begun = !terminal.inputBytes.empty();
    const InputState state = readInput(terminal, screen, begun ? kEscapeWaitMs : -1);
    decodeInput(terminal, keys, state != InputState::kBytes);
  }
  return true;
}

void terminalTakeKeys(Terminal& terminal, Screen& screen, std::deque<Key>& keys) {
  if (Clock::now() - terminal.lastRefresh >= std::chrono::milliseconds(kRefreshIntervalMs)) {
    terminalRefresh(terminal, screen);
  }
  InputState state = readInput(terminal, screen, 0);
  decodeInput(terminal, keys, state == InputState::kEnded);
  if (!terminal.inputBytes.empty()) {
    state = readInput(terminal, screen, kEscapeWaitMs);
    decodeInput(terminal, keys, state != InputState::kBytes);
  }
}

void terminalPause(Terminal& terminal, Screen& screen, std::deque<Key>& keys, int milliseconds) {
  terminalRefresh(terminal, screen);
  keys.clear();
  for (int i = 0; i < kDrainReads && readInput(terminal, screen, 0) == InputState::kBytes; ++i) {
    terminal.inputBytes.clear();
  }
  terminal.inputBytes.clear();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (keys.empty()) {
    const int left = millisecondsUntil(deadline);
    if (left <= 0) return;
    if (terminal.inputEnded) {
      sleepFor(terminal, screen, left);
      return;
    }
    const bool begun = !terminal.inputBytes.empty();
    const InputState state =
        readInput(terminal, screen, begun && left > kEscapeWaitMs ? kEscapeWaitMs : left);
    decodeInput(terminal, keys, state != InputState::kBytes);
  }
}

void terminalBell(Terminal& terminal) {
  if (terminal.outputIsTerminal) terminal.bellPending = true;
}

}  // namespace pw
