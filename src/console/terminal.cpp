// Terminal front end: frames written in one call, the plain text log, and blocking
// waits for keys, over the platform's terminal device.
#include "console/terminal.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "console/cp437.h"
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
  std::string text = "Panelwright needs 80 x 24; this terminal is " + std::to_string(columns) +
                     " x " + std::to_string(lines) + ".";
  if (text.size() > static_cast<std::size_t>(columns))
    text.resize(static_cast<std::size_t>(columns));
  return text;
}

// The rows a terminal of `lines` shows of the screen: all 25, or 24 of them.
int shownRows(int lines) {
  return lines > 0 && lines < kScreenHeight ? kScreenHeight - 1 : kScreenHeight;
}

// The first `rows` rows of `view` as a console's cells.
std::vector<DeviceCell> consoleCells(const Screen& view, int rows) {
  std::vector<DeviceCell> cells;
  cells.reserve(static_cast<std::size_t>(kScreenWidth * rows));
  for (int r = 0; r < rows; ++r) {
    for (const Cell& cell : view.rows[static_cast<std::size_t>(r)]) {
      cells.push_back(DeviceCell{static_cast<char16_t>(cp437ToUnicode(cell.ch)), cell.fg, cell.bg});
    }
  }
  return cells;
}

// A console written as cells (Windows): the screen, or the size notice, as cells.
void showOnConsole(Terminal& terminal, Screen& screen, int columns, int lines) {
  if (terminal.bellPending) {
    ringDeviceBell(terminal.device);
    terminal.bellPending = false;
  }
  const bool tooSmall =
      columns > 0 && lines > 0 && (columns < kScreenWidth || lines < kScreenHeight - 1);
  if (tooSmall) {
    if (!terminal.noticeShown) {
      const std::string notice = sizeNotice(columns, lines);
      std::vector<DeviceCell> cells(notice.size());
      for (std::size_t i = 0; i < notice.size(); ++i) {
        cells[i].glyph = static_cast<char16_t>(notice[i]);
      }
      writeDeviceCells(terminal.device, cells, static_cast<int>(cells.size()), 0,
                       static_cast<int>(cells.size()));
      terminal.noticeShown = true;
    }
    terminal.shownValid = false;
    return;
  }
  const int rows = shownRows(lines);
  const Screen view = rows < kScreenHeight ? shortScreenView(screen) : screen;
  const bool cursorMoved =
      terminal.shown.cursorRow != view.cursorRow || terminal.shown.cursorCol != view.cursorCol;
  if (terminal.shownValid && terminal.shown.rows == view.rows && !cursorMoved) return;
  writeDeviceCells(terminal.device, consoleCells(view, rows), kScreenWidth, view.cursorRow,
                   view.cursorCol);
  terminal.shown = view;
  terminal.shownValid = true;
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
  if (terminal.device.outputTakesCells) {
    showOnConsole(terminal, screen, columns, lines);
    return;
  }
  std::string frame;
  if (terminal.bellPending) {
    frame.push_back(kBell);
    terminal.bellPending = false;
  }
  const bool tooSmall =
      columns > 0 && lines > 0 && (columns < kScreenWidth || lines < kScreenHeight - 1);
  if (tooSmall) {
    if (!terminal.noticeShown) {
      frame += kClearForNotice;
      frame += sizeNotice(columns, lines);
      terminal.noticeShown = true;
    }
    terminal.shownValid = false;
  } else {
    const int rows = shownRows(lines);
    const Screen view = rows < kScreenHeight ? shortScreenView(screen) : screen;
    frame += terminal.shownValid ? renderChanges(terminal.shown, view, terminal.utf8, rows)
                                 : renderFull(view, terminal.utf8, rows);
    terminal.shown = view;
    terminal.shownValid = true;
  }
  writeAll(terminal, frame);
}

// The end of the program on a terminal: the cursor goes to the start of an empty line
// below the last text shown, so the shell's prompt stands on a line of its own.
void leaveCursorBelowText(Terminal& terminal) {
  if (terminal.noticeShown) {
    writeAll(terminal, "\r\n");
    return;
  }
  if (!terminal.shownValid) return;
  const int rows = shownRows(terminal.lines);
  int last = rows - 1;
  while (last >= 0 && isBlankRow(terminal.shown.rows[static_cast<std::size_t>(last)])) --last;
  const int below = last + 1;
  if (terminal.device.outputTakesCells) {
    // A console's cursor is placed with the cells; a line end written on the last
    // row scrolls, as on a terminal.
    writeDeviceCells(terminal.device, consoleCells(terminal.shown, rows), kScreenWidth,
                     std::min(below, rows - 1), 0);
    if (below >= rows) writeAll(terminal, "\r\n");
    return;
  }
  if (below < rows) {
    writeAll(terminal, "\x1b[" + std::to_string(below + 1) + ";1H");
  } else {
    // The last row holds text: a line end on it scrolls up an empty line.
    writeAll(terminal, "\x1b[" + std::to_string(rows) + ";1H\r\n");
  }
}

enum class LogFlush {
  kScrolled,  // only the rows that scrolled off
  kToCursor,  // and the screen up to the cursor, which stays on its line
  kWhole,     // and the whole screen down to its last text: the screen is left
};

// Appends the text of `row` that the log does not have yet, and a line end when
// `endLine`; a row that changed under what was logged of it goes on a line of its own.
void logRowRest(Terminal& terminal, std::string& out, const ScreenRow& row, bool endLine) {
  const std::string text = rowLogText(row);
  if (terminal.logSeparatorDue) {
    out += kLogSeparator;
    terminal.logSeparatorDue = false;
  }
  if (text.compare(0, terminal.logPartial.size(), terminal.logPartial) == 0) {
    out.append(text, terminal.logPartial.size());
  } else {
    out.push_back('\n');
    out += text;
  }
  if (endLine) {
    out.push_back('\n');
    terminal.logPartial.clear();
  } else {
    terminal.logPartial = text;
  }
  terminal.logScreenHasLines = true;
}

// Puts into the log what it lacks of `screen`: the rows that scrolled off, then as
// `flush` says. The log is the screens one after another, each written as its rows of
// text, a screen's text going out as soon as the program waits for a key on it.
void writeLog(Terminal& terminal, Screen& screen, LogFlush flush) {
  std::string out;
  for (const ScreenRow& row : screen.scrolledOff) {
    if (terminal.logRow > 0) {
      --terminal.logRow;  // already in the log
    } else {
      logRowRest(terminal, out, row, true);
    }
  }
  screen.scrolledOff.clear();
  const auto rowAt = [&screen](int r) -> const ScreenRow& {
    return screen.rows[static_cast<std::size_t>(r)];
  };
  if (flush == LogFlush::kToCursor && terminal.logDirty) {
    for (; terminal.logRow < screen.cursorRow; ++terminal.logRow) {
      logRowRest(terminal, out, rowAt(terminal.logRow), true);
    }
    logRowRest(terminal, out, rowAt(terminal.logRow), false);
    terminal.logDirty = false;
  } else if (flush == LogFlush::kWhole) {
    if (terminal.logDirty || !terminal.logPartial.empty()) {
      int last = kScreenHeight - 1;
      while (last >= 0 && isBlankRow(rowAt(last))) --last;
      if (!terminal.logPartial.empty()) last = std::max(last, terminal.logRow);
      for (int r = terminal.logRow; r <= last; ++r) logRowRest(terminal, out, rowAt(r), true);
    }
    terminal.logRow = 0;
    terminal.logPartial.clear();
    terminal.logDirty = false;
    if (terminal.logScreenHasLines) terminal.logSeparatorDue = true;
    terminal.logScreenHasLines = false;
  }
  writeAll(terminal, out);
}

// Before the program waits for a key: what the operator must see is out. A log gets
// the screen up to the cursor, a terminal the screen itself.
void showBeforeWaiting(Terminal& terminal, Screen& screen) {
  if (terminal.device.outputIsTerminal) {
    showOnTerminal(terminal, screen);
  } else {
    writeLog(terminal, screen, LogFlush::kToCursor);
  }
  terminal.lastRefresh = Clock::now();
}

// Keys that came while only the size notice was shown were typed blind: they are
// dropped with a bell, so that nothing acts once the terminal grows.
void dropBlindKeys(Terminal& terminal, std::deque<Key>& keys) {
  if (!terminal.noticeShown || keys.empty()) return;
  keys.clear();
  writeAll(terminal, std::string(1, kBell));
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
  if (terminal.device.inputGivesKeys) {
    // Keys in the PC form already: 0x00 and a scan code, or one byte.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const std::size_t length = bytes[i] == '\0' && i + 1 < bytes.size() ? 2 : 1;
      keys.emplace_back(bytes.substr(i, length));
      i += length - 1;
    }
    terminal.inputBytes.clear();
    return;
  }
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
  terminal.logRow = 0;
  terminal.logPartial.clear();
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
    writeLog(terminal, screen, LogFlush::kScrolled);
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
  if (!terminal.device.outputIsTerminal) writeLog(terminal, screen, LogFlush::kWhole);
}

void terminalFlush(Terminal& terminal, Screen& screen) {
  terminalRefresh(terminal, screen);
  if (terminal.device.outputIsTerminal) {
    leaveCursorBelowText(terminal);
  } else {
    writeLog(terminal, screen, LogFlush::kWhole);
  }
}

bool terminalWaitKeys(Terminal& terminal, Screen& screen, std::deque<Key>& keys) {
  showBeforeWaiting(terminal, screen);
  while (keys.empty()) {
    if (terminal.device.inputEnded) {
      decodeInput(terminal, keys, true);
      dropBlindKeys(terminal, keys);
      return !keys.empty();
    }
    const bool begun = !terminal.inputBytes.empty();
    const InputState state = readInput(terminal, screen, begun ? kEscapeWaitMs : -1);
    decodeInput(terminal, keys, state != InputState::kBytes);
    dropBlindKeys(terminal, keys);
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
  dropBlindKeys(terminal, keys);
}

void terminalPause(Terminal& terminal, Screen& screen, std::deque<Key>& keys, int milliseconds) {
  showBeforeWaiting(terminal, screen);
  keys.clear();
  for (int i = 0; i < kDrainReads && readInput(terminal, screen, 0) == InputState::kBytes; ++i) {
    terminal.inputBytes.clear();
  }
  terminal.inputBytes.clear();
  // A key ends the pause but is not read: it stays for whoever reads the input next
  // (the shell that started the program, after Exit).
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (int left = milliseconds; left > 0; left = millisecondsUntil(deadline)) {
    if (terminal.device.inputEnded) {
      sleepFor(terminal, screen, left);
      return;
    }
    switch (waitForInput(terminal.device, left)) {
      case DeviceWait::kInterrupted:
        terminalRefresh(terminal, screen);
        break;
      case DeviceWait::kTimedOut:
        break;
      case DeviceWait::kBytes:
      case DeviceWait::kEnded:
        return;
    }
  }
}

void terminalSleep(Terminal& terminal, Screen& screen, int milliseconds) {
  showBeforeWaiting(terminal, screen);
  sleepFor(terminal, screen, milliseconds);
}

void terminalBell(Terminal& terminal) {
  if (terminal.device.outputIsTerminal) terminal.bellPending = true;
}

}  // namespace pw
