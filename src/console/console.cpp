// The console operations over the screen model; with a terminal behind the console,
// each one also lets the terminal show the model or feed it keys.
#include "console/console.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/terminal.h"

namespace pw {

namespace {

// Applies each console operation to the screen model and, when a terminal is attached, tells it
// about the change or asks it for keys. Output goes into the model first and the terminal is then
// handed the whole screen. Keys from either source pass through pendingKeys, oldest first. With no
// terminal, nothing here blocks: waiting for a key with an empty queue gives nullopt, and pausing
// only empties the queue.
constexpr int kMaxColour = 15;
constexpr std::string_view kLineEnd = "\r\n";
constexpr int kMillisecondsPerSecond = 1000;

// Clamps while the value is still an int: 16 becomes 15 and -1 becomes 0, whereas narrowing first
// would turn 256 into 0.
unsigned char paletteColour(int colour) {
  return static_cast<unsigned char>(std::clamp(colour, 0, kMaxColour));
}

// Where the rows that scroll off the screen go: to the terminal's log, if it keeps one.
std::vector<ScreenRow>* scrolledRows(Console& console) {
  return console.terminal != nullptr ? terminalScrolledRows(*console.terminal) : nullptr;
}

}  // namespace

void clearScreen(Console& console) {
  // Must come before clearCells, while the screen still holds the old contents for the terminal to
  // see.
  if (console.terminal != nullptr) terminalBeforeClear(*console.terminal, console.screen);
  clearCells(console.screen);
}

void setColour(Console& console, int foreground, int background) {
  console.screen.fg = paletteColour(foreground);
  console.screen.bg = paletteColour(background);
}

void printText(Console& console, std::string_view text) {
  putText(console.screen, text, scrolledRows(console));
  if (console.terminal != nullptr) terminalAfterOutput(*console.terminal, console.screen);
}

void printLine(Console& console, std::string_view text) {
  // Goes to the model without a word to the terminal; the printText call below reports text and
  // line end together, as one output.
  putText(console.screen, text, scrolledRows(console));
  printText(console, kLineEnd);
}

void moveCursor(Console& console, int row, int column) {
  // Callers count rows and columns from 1, the model from 0. Row 0 or less lands on the top row,
  // and one too large on the last.
  console.screen.cursorRow = std::clamp(row, 1, kScreenHeight) - 1;
  console.screen.cursorCol = std::clamp(column, 1, kScreenWidth) - 1;
}

Key pollKey(Console& console) {
  // The terminal is asked only once the queue is empty, so keys already waiting keep their turn.
  if (console.pendingKeys.empty() && console.terminal != nullptr) {
    terminalTakeKeys(*console.terminal, console.screen, console.pendingKeys);
  }
  if (console.pendingKeys.empty()) return {};
  Key key = std::move(console.pendingKeys.front());
  console.pendingKeys.pop_front();
  return key;
}

std::optional<Key> waitKey(Console& console) {
  if (console.pendingKeys.empty()) {
    if (console.terminal == nullptr) return std::nullopt;
    // The front() below relies on a true result meaning that at least one key was queued; on an
    // empty deque it would be undefined.
    if (!terminalWaitKeys(*console.terminal, console.screen, console.pendingKeys)) {
      return std::nullopt;
    }
  }
  Key key = std::move(console.pendingKeys.front());
  console.pendingKeys.pop_front();
  return key;
}

bool inputIsTerminal(const Console& console) {
  return console.terminal == nullptr || console.terminal->device.inputIsTerminal;
}

void beep(Console& console) {
  ++console.beepCount;
  if (console.terminal != nullptr) terminalBell(*console.terminal);
}

void pause(Console& console, int seconds) {
  if (console.terminal == nullptr) {
    console.pendingKeys.clear();
    return;
  }
  terminalPause(*console.terminal, console.screen, console.pendingKeys,
                std::max(seconds, 0) * kMillisecondsPerSecond);
}

void sleepShowing(Console& console, int milliseconds) {
  if (console.terminal != nullptr) terminalSleep(*console.terminal, console.screen, milliseconds);
}

void showConsole(Console& console) {
  if (console.terminal != nullptr) terminalRefresh(*console.terminal, console.screen);
}

void flushConsole(Console& console) {
  if (console.terminal != nullptr) terminalFlush(*console.terminal, console.screen);
}

void drawHeader(Console& console) {
  const std::string bar(kScreenWidth, ' ');
  clearScreen(console);
  setColour(console, 0, 7);
  // Two full-width rows with no line end between them: filling the first already takes the cursor
  // to the second. The titles are then printed over the bar, whose blanks remain to their right.
  printText(console, bar);
  printText(console, bar);
  moveCursor(console, 1, 1);
  printLine(console, kTitleLine);
  printLine(console, kNoticeLine);
  setColour(console, 7, 0);
}

}  // namespace pw
