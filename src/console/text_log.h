// The plain text log that stands in for the screen when the output is not a terminal:
// the screens one after another, each as its rows of text, a form feed line between
// them, a screen's text going out as soon as the program waits for a key on it: UTF-8
// with LF line ends, or on Windows code page 437 with CR LF, as its console and the DOS
// tools read a file.
#pragma once

#include <string>
#include <vector>

#include "console/screen.h"

namespace pw {

// How the log's text is written.
enum class LogForm {
  kUtf8Lf,     // each cell's glyph in UTF-8, lines ending in LF
  kCp437CrLf,  // the cells' bytes, lines ending in CR LF; a control byte, which would
               // act on the console, as '?' (0x00 as a space)
};

#ifdef _WIN32
inline constexpr LogForm kHostLogForm = LogForm::kCp437CrLf;
#else
inline constexpr LogForm kHostLogForm = LogForm::kUtf8Lf;
#endif

struct TextLog {
  LogForm form = kHostLogForm;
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

// `row` as a line of plain text in `form` with trailing blanks trimmed, without a line
// end.
std::string rowLogText(const ScreenRow& row, LogForm form = kHostLogForm);

}  // namespace pw
