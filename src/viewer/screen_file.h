// A display file read back into the cells a caller's ANSI terminal of 80 x 24 shows,
// with the rows that scrolled off above it, through the one interpreter of the caller's
// terminal; with what could not be shown counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "codec/caller_terminal.h"
#include "codec/cells.h"

namespace pw {

// A display file is a few hundred lines of 75 columns; anything past these bounds is
// not one and is left out, so no file can make the viewer hold more than this.
inline constexpr std::size_t kMaxViewLines = 400;
inline constexpr std::size_t kMaxViewBytes = 256 * 1024;

// What a file held that the view could not show.
struct ViewProblems {
  std::vector<std::string> unhandled;  // escape sequences read and drawn as nothing, each once
  std::size_t cutRows = 0;             // rows that scrolled away before the first kept
  bool cutBytes = false;               // the file is longer than kMaxViewBytes

  bool any() const { return !unhandled.empty() || cutRows > 0 || cutBytes; }
};

// The picture of a display file on a caller's terminal of 80 x 24 (from its last clear):
// the rows that scrolled off the top, then the screen's rows down to the last that shows
// something (a character, a colour), each 80 cells of a code page 437 byte with its PC
// colours. At most kMaxViewLines rows.
struct ViewedScreen {
  std::vector<ScreenRow> lines;
  std::size_t firstKept = 0;  // the row the caller's screen shows at its top
  ViewProblems problems;
};

// Types `bytes` on a caller's terminal of kCallerRows rows (typeToTerminal tells what it
// understands), with iCE colours when `ice`. `truncated` says the bytes are only the
// first kMaxViewBytes of the file.
ViewedScreen parseDisplayFile(std::string_view bytes, bool truncated = false, bool ice = false);

// One line telling what was left out, "" when nothing was.
std::string problemReport(const ViewProblems& problems);

}  // namespace pw
