// The console the shell talks through: the screen model, the pending keys and, when
// the program runs on a real terminal or pipe, the front end that shows and feeds it.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace pw {

struct Terminal;  // console/terminal.h

inline constexpr std::string_view kTitleLine =
    "SF Panelwright v1.0 - The Freeware Spitfire BBS Menu Creator";
inline constexpr std::string_view kNoticeLine =
    "Free software for Spitfire sysops. Makes every level's menus in one run.";

// A key as the console gives it: one byte for a key with a character, or 0x00 and the
// PC scan code for a key without one.
using Key = std::string;

struct Console {
  Screen screen;
  std::deque<Key> pendingKeys;
  Terminal* terminal = nullptr;  // null: a model console fed only by `pendingKeys`
  int beepCount = 0;
};

void clearScreen(Console& console);
void setColour(Console& console, int foreground, int background);
void printText(Console& console, std::string_view text);
void printLine(Console& console, std::string_view text);
void moveCursor(Console& console, int row, int column);

// The oldest pending key, or "" at once when none is pending.
Key pollKey(Console& console);

// Waits for the next key (showing the screen first). Returns nullopt when no key can
// come any more: a model console with no keys left, or the input ended or hung up.
std::optional<Key> waitKey(Console& console);

void beep(Console& console);

// True when the keys come from a keyboard: a terminal, or a model console (whose keys
// stand for one). False for a pipe or a file.
bool inputIsTerminal(const Console& console);

// Discards pending keys, then waits `seconds` or until a key arrives; that key is not
// taken (it stays in the input for whoever reads it next). A model console does not wait.
void pause(Console& console, int seconds);

// Shows the screen, then waits `milliseconds` without taking any key (keys typed
// meanwhile stay for later). A model console does not wait.
void sleepShowing(Console& console, int milliseconds);

// Shows what has been printed on the terminal now, if there is one: before work that
// may take a while, so the line that announces it is on the screen meanwhile.
void showConsole(Console& console);

// Shows the screen on the terminal now, if there is one (at the end of the program).
void flushConsole(Console& console);

// Clears the screen and draws the header bar with the title and notice lines.
void drawHeader(Console& console);

}  // namespace pw
