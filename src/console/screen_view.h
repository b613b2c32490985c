// The screen model as a terminal of a given height shows it: the whole 25 rows, or on
// a terminal of 24 lines the rows with one blank row (or the top row) left out.
#pragma once

#include "codec/cells.h"
#include "console/screen.h"

namespace pw {

// The rows a terminal of `lines` shows of the screen: all 25, or 24 of them (a size
// unknown, 0, shows all).
int shownRows(int lines);

// `screen` as the frame a terminal of `lines` shows. With 24 rows its lowest blank row
// (other than the cursor's) is taken out, or when it has none its top row, the rows
// below moved up and the cursor with them.
Frame screenView(const Screen& screen, int lines);

}  // namespace pw
