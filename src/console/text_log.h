// The plain text log that stands in for the screen when the output is not a terminal:
// the screens one after another, each as its rows of text, a form feed line between
// them, a screen's text going out as soon as the program waits for a key on it.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace pw {

struct TextLog {
  std::vector<ScreenRow> scrolledOff;  // rows that left the top of the screen, oldest first
  bool dirty = false;                  // printed on since the screen last went to the log
  bool screenHasLines = false;         // the current screen has put lines in the log
  bool separatorDue = false;           // the next line begins a new screen
  int row = 0;                         // the first row of the screen not wholly in the log
  std::string partial;                 // what the log has of that row, the cursor on it
};

enum class LogFlush {
  kScrolled,  // only the rows that scrolled off
  kToCursor,  // and the screen up to the cursor, which stays on its line
  kWhole,     // and the whole screen down to its last text: the screen is left
};

// The text the log lacks of `screen`, as `flush` says; `log` then counts it as written.
std::string takeLogText(TextLog& log, const Screen& screen, LogFlush flush);

// `row` as a line of plain UTF-8 text with trailing blanks trimmed, without a line end.
std::string rowLogText(const ScreenRow& row);

}  // namespace pw
