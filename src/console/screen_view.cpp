// The short view keeps what matters on a 24-line terminal: the newest line and the
// prompt stay in view, and the row given up is an empty one wherever there is one.
#include "console/screen_view.h"

#include <algorithm>

namespace pw {

int shownRows(int lines) {
  return lines > 0 && lines < kScreenHeight ? kScreenHeight - 1 : kScreenHeight;
}

Frame screenView(const Screen& screen, int lines) {
  Frame view;
  std::copy(screen.rows.begin(), screen.rows.end(), view.rows.begin());
  view.rowCount = shownRows(lines);
  view.cursorRow = screen.cursorRow;
  view.cursorCol = screen.cursorCol;
  if (view.rowCount == kScreenHeight) return view;
  // The lowest blank row goes (not the cursor's, whose text is being typed).
  int dropped = 0;
  for (int r = kScreenHeight - 1; r >= 0; --r) {
    if (r != screen.cursorRow && isBlankRow(screen.rows[static_cast<std::size_t>(r)])) {
      dropped = r;
      break;
    }
  }
  for (int r = dropped; r + 1 < kScreenHeight; ++r) {
    view.rows[static_cast<std::size_t>(r)] = screen.rows[static_cast<std::size_t>(r + 1)];
  }
  view.rows[kScreenHeight - 1].fill(Cell{});
  if (view.cursorRow > dropped) --view.cursorRow;
  return view;
}

}  // namespace pw
