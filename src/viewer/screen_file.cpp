// The display file view: the caller's terminal with the rows that scrolled off kept.
#include "viewer/screen_file.h"

namespace pw {
namespace {

// Rows kept above the screen, so that together with the screen's 24 they stay within
// kMaxViewLines: 400 - 24 = 376.
constexpr std::size_t kKeptAbove = kMaxViewLines - static_cast<std::size_t>(kCallerRows);

// Compares whole cells, colours included, so a row of spaces on a blue background counts as
// touched and stays in the picture.
bool isUntouched(const ScreenRow& row) {
  for (const Cell& cell : row) {
    if (!(cell == Cell{})) return false;
  }
  return true;
}

}  // namespace

ViewedScreen parseDisplayFile(std::string_view bytes, bool truncated, bool ice) {
  CallerTerminal terminal =
      startCallerTerminal(kCallerRows, CallerTerminalOptions{ice, kKeptAbove});
  typeToTerminal(terminal, bytes);
  const CallerScreen screen = callerScreen(terminal);
  ViewedScreen view;
  view.lines = screen.scrolledOff;
  // Must be read before the screen's rows are appended: the count of rows above is also the index
  // of the screen's top row.
  view.firstKept = view.lines.size();
  // The screen's last rows that show nothing (the cursor's, after a last line end) are
  // not part of the picture.
  std::size_t rows = screen.rows.size();
  while (rows > 0 && isUntouched(screen.rows[rows - 1])) --rows;
  view.lines.insert(view.lines.end(), screen.rows.begin(),
                    screen.rows.begin() + static_cast<std::ptrdiff_t>(rows));
  view.problems.unhandled = terminal.unhandled;
  // scrolledAway counts the rows that left the top, scrolledOff holds just those kept: 379 gone
  // with 376 kept gives 3.
  view.problems.cutRows = screen.scrolledAway - screen.scrolledOff.size();
  // Taken from the caller's word; the length of `bytes` is not measured here.
  view.problems.cutBytes = truncated;
  return view;
}

// Parts come in a fixed order, sequences, rows, bytes; `add` puts "; " before each but the first.
std::string problemReport(const ViewProblems& problems) {
  std::string report;
  auto add = [&report](const std::string& part) {
    if (!report.empty()) report += "; ";
    report += part;
  };
  if (!problems.unhandled.empty()) {
    std::string names;
    for (const std::string& name : problems.unhandled) {
      if (!names.empty()) names += ", ";
      names += name;
    }
    add((problems.unhandled.size() == 1 ? "an escape sequence drawn as nothing: "
                                        : "escape sequences drawn as nothing: ") +
        names);
  }
  if (problems.cutRows > 0) {
    add(problems.cutRows == 1 ? std::string("the first row that scrolled away left out")
                              : "the first " + std::to_string(problems.cutRows) +
                                    " rows that scrolled away left out");
  }
  if (problems.cutBytes) {
    add("the bytes past the first " + std::to_string(kMaxViewBytes / 1024) + " KiB left out");
  }
  return report;
}

}  // namespace pw
