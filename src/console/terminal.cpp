// Terminal front end: the screen model presented through the device (or written as the
// text log), the size notice, and the waits for keys.
#include "console/terminal.h"

#include <string>
#include <string_view>

#include "console/screen_view.h"
#include "console/sized_view.h"

namespace pw {

namespace {

constexpr int kDrainReads = 64;  // bounds the discarding of input that never stops coming
constexpr std::string_view kBell = "\a";
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kSizeNeeded = "Panelwright needs 80 x 24";

void showOnTerminal(Terminal& terminal, const Screen& screen) {
  const bool bell = terminal.bellPending;
  terminal.bellPending = false;
  const TerminalSize size = deviceSize(terminal.device);
  presentSized(terminal.device, terminal.sized, screenView(screen, size.lines), kScreenWidth,
               kScreenHeight - 1, kSizeNeeded, {}, bell);
}

void writeLog(Terminal& terminal, const Screen& screen, LogFlush flush) {
  writeDevice(terminal.device, takeLogText(terminal.log, screen, flush));
}

// Before the program waits for a key: what the operator must see is out. A log gets
// the screen up to the cursor, a terminal the screen itself.
void showBeforeWaiting(Terminal& terminal, const Screen& screen) {
  if (terminal.device.outputIsTerminal()) {
    showOnTerminal(terminal, screen);
  } else {
    writeLog(terminal, screen, LogFlush::kToCursor);
  }
  terminal.lastRefresh = Clock::now();
}

// Keys that came while only the size notice was shown were typed blind: they are
// dropped with a bell, so that nothing acts once the terminal grows.
void dropBlindKeys(Terminal& terminal, std::deque<Key>& keys) {
  if (!terminal.sized.noticeShown || keys.empty()) return;
  keys.clear();
  writeDevice(terminal.device, kBell);
}

// Reads keys into `keys` as readKeys does, redrawing the screen on every resize until
// the wait ends otherwise.
DeviceWait readKeysShowing(Terminal& terminal, const Screen& screen, std::deque<Key>& keys,
                           int timeoutMs) {
  const Deadline deadline = deadlineIn(timeoutMs);
  std::vector<KeyEvent> events;
  DeviceWait wait = DeviceWait::kInterrupted;
  while (wait == DeviceWait::kInterrupted) {
    wait = readKeys(terminal.device, events, millisecondsUntil(deadline));
    if (wait == DeviceWait::kInterrupted) {
      forgetTerminalSize(terminal.sized);
      terminalRefresh(terminal, screen);
    }
  }
  for (const KeyEvent& event : events) keys.push_back(keyText(event));
  return wait;
}

// Waits `milliseconds` without input to watch (it has ended), redrawing on a resize.
void sleepShowingScreen(Terminal& terminal, const Screen& screen, int milliseconds) {
  const Deadline deadline = deadlineIn(milliseconds);
  for (int left = milliseconds; left > 0; left = millisecondsUntil(deadline)) {
    if (sleepDevice(terminal.device, left) == DeviceWait::kInterrupted) {
      forgetTerminalSize(terminal.sized);
      terminalRefresh(terminal, screen);
    }
  }
}

}  // namespace

Result<void> openTerminal(Terminal& terminal, NativeHandle input, NativeHandle output) {
  if (terminal.device.isOpen) closeTerminal(terminal);
  terminal.log = TextLog{};
  terminal.sized = SizedView{};
  terminal.bellPending = false;
  Result<void> opened = openDevice(terminal.device, input, output);
  terminal.lastRefresh = Clock::now();
  return opened;
}

void closeTerminal(Terminal& terminal) {
  closeDevice(terminal.device);
}

std::vector<ScreenRow>* terminalScrolledRows(Terminal& terminal) {
  return terminal.device.outputIsTerminal() ? nullptr : &terminal.log.scrolledOff;
}

void terminalRefresh(Terminal& terminal, const Screen& screen) {
  if (terminal.device.outputIsTerminal()) {
    showOnTerminal(terminal, screen);
  } else {
    writeLog(terminal, screen, LogFlush::kScrolled);
  }
  terminal.lastRefresh = Clock::now();
}

void terminalAfterOutput(Terminal& terminal, const Screen& screen) {
  terminal.log.dirty = true;
  if (elapsed(terminal.lastRefresh, kRefreshIntervalMs)) terminalRefresh(terminal, screen);
}

void terminalBeforeClear(Terminal& terminal, const Screen& screen) {
  if (!terminal.device.outputIsTerminal()) writeLog(terminal, screen, LogFlush::kWhole);
}

void terminalFlush(Terminal& terminal, const Screen& screen) {
  terminalRefresh(terminal, screen);
  if (!terminal.device.outputIsTerminal()) {
    writeLog(terminal, screen, LogFlush::kWhole);
  } else if (terminal.sized.noticeShown) {
    writeDevice(terminal.device, kLineEnd);
  } else {
    // The shell's prompt goes on a line of its own below the last text shown.
    leaveCursorBelowText(terminal.device);
  }
}

bool terminalWaitKeys(Terminal& terminal, const Screen& screen, std::deque<Key>& keys) {
  showBeforeWaiting(terminal, screen);
  while (keys.empty()) {
    if (readKeysShowing(terminal, screen, keys, -1) == DeviceWait::kEnded) return false;
    dropBlindKeys(terminal, keys);
  }
  return true;
}

void terminalTakeKeys(Terminal& terminal, const Screen& screen, std::deque<Key>& keys) {
  if (elapsed(terminal.lastRefresh, kRefreshIntervalMs)) terminalRefresh(terminal, screen);
  readKeysShowing(terminal, screen, keys, 0);
  dropBlindKeys(terminal, keys);
}

void terminalPause(Terminal& terminal, const Screen& screen, std::deque<Key>& keys,
                   int milliseconds) {
  showBeforeWaiting(terminal, screen);
  keys.clear();
  std::deque<Key> discarded;
  for (int i = 0; i < kDrainReads; ++i) {
    if (readKeysShowing(terminal, screen, discarded, 0) != DeviceWait::kInput) break;
  }
  // A key ends the pause but is not read: it stays for whoever reads the input next
  // (the shell that started the program, after Exit).
  const Deadline deadline = deadlineIn(milliseconds);
  for (int left = milliseconds; left > 0; left = millisecondsUntil(deadline)) {
    if (terminal.device.inputEnded) {
      sleepShowingScreen(terminal, screen, left);
      return;
    }
    switch (waitForInput(terminal.device, left)) {
      case DeviceWait::kInterrupted:
        forgetTerminalSize(terminal.sized);
        terminalRefresh(terminal, screen);
        break;
      case DeviceWait::kTimedOut:
        break;
      case DeviceWait::kInput:
      case DeviceWait::kEnded:
        return;
    }
  }
}

void terminalSleep(Terminal& terminal, const Screen& screen, int milliseconds) {
  showBeforeWaiting(terminal, screen);
  sleepShowingScreen(terminal, screen, milliseconds);
}

void terminalBell(Terminal& terminal) {
  if (terminal.device.outputIsTerminal()) terminal.bellPending = true;
}

}  // namespace pw
