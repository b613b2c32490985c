// Terminal front end: frames written in one call, the plain text log, and blocking
// waits for keys, over the platform's terminal device.
#include "console/terminal.h"

#include <string_view>

#include "console/key_decode.h"
#include "console/render.h"

namespace pw {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDrainReads = 64;  // bounds the discarding of input that never stops coming

constexpr std::string_view kClearForNotice = "\x1b[0m\x1b[H\x1b[2J";
constexpr char kBell = '\a';
constexpr std::string_view kLogSeparator = "\f\n";

void writeAll(Terminal& terminal, std::string_view data) {
  writeDevice(terminal.device, data);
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
  const TerminalSize size = deviceSize(terminal.device);
  const int columns = size.columns;
  const int lines = size.lines;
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
    const int left = timeoutMs < 0 ? -1 : millisecondsUntil(deadline);
    switch (readDevice(terminal.device, terminal.inputBytes, left)) {
      case DeviceWait::kBytes:
        return InputState::kBytes;
      case DeviceWait::kTimedOut:
        return InputState::kTimedOut;
      case DeviceWait::kEnded:
        return InputState::kEnded;
      case DeviceWait::kInterrupted:
        terminalRefresh(terminal, screen);
        break;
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
    if (sleepDevice(terminal.device, left) == DeviceWait::kInterrupted) {
      terminalRefresh(terminal, screen);
    }
  }
}

}  // namespace

Result<void> openTerminal(Terminal& terminal, NativeHandle input, NativeHandle output) {
  if (terminal.device.isOpen) closeTerminal(terminal);
  terminal.utf8 = useEnvironmentLocale();
  terminal.inputBytes.clear();
  terminal.shownValid = false;
  terminal.columns = terminal.lines = 0;
  terminal.noticeShown = terminal.bellPending = false;
  terminal.logDirty = terminal.logScreenHasLines = terminal.logSeparatorDue = false;
  Result<void> opened = openDevice(terminal.device, input, output);
  terminal.lastRefresh = Clock::now();
  return opened;
}

void closeTerminal(Terminal& terminal) {
  closeDevice(terminal.device);
}

void terminalRefresh(Terminal& terminal, Screen& screen) {
  if (terminal.device.outputIsTerminal) {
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
  if (!terminal.device.outputIsTerminal) writeLog(terminal, screen, true);
}

void terminalFlush(Terminal& terminal, Screen& screen) {
  terminalRefresh(terminal, screen);
  if (!terminal.device.outputIsTerminal) writeLog(terminal, screen, true);
}

bool terminalWaitKeys(Terminal& terminal, Screen& screen, std::deque<Key>& keys) {
  terminalRefresh(terminal, screen);
  while (keys.empty()) {
    if (terminal.device.inputEnded) {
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
    if (terminal.device.inputEnded) {
      sleepFor(terminal, screen, left);
      return;
    }
    const bool begun = !terminal.inputBytes.empty();
    const InputState state =
        readInput(terminal, screen, begun && left > kEscapeWaitMs ? kEscapeWaitMs : left);
    decodeInput(terminal, keys, state != InputState::kBytes);
  }
}

void terminalSleep(Terminal& terminal, Screen& screen, int milliseconds) {
  terminalRefresh(terminal, screen);
  sleepFor(terminal, screen, milliseconds);
}

void terminalBell(Terminal& terminal) {
  if (terminal.device.outputIsTerminal) terminal.bellPending = true;
}

}  // namespace pw
