// A frame shown on a terminal of any size: drawn whole again after every resize, and in
// its place, while the terminal is too small for it, one line saying so. Both programs
// show their screens through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "codec/cells.h"
#include "platform/terminal_device.h"

namespace pw {

// What a sized view knows of the terminal since it last showed something.
struct SizedView {
  int columns = 0;  // the terminal's size then (0: unknown)
  int lines = 0;
  bool noticeShown = false;         // the size notice stands on the terminal
  std::vector<std::string> notice;  // its lines
};

// After a resize signal: the next presentSized draws everything again, whatever size the
// terminal has then (it may have been resized and back).
void forgetTerminalSize(SizedView& view);

// True when a terminal of `size` is known and smaller than `columns` x `lines`.
bool tooSmallFor(TerminalSize size, int columns, int lines);

// The lines of the size notice: `need` ("Panelwright needs 80 x 24"), then "; this
// terminal is 60 x 20.", cut to the terminal's columns; then, when not empty, `advice`
// on lines of its own, broken at blanks to fit the columns.
std::vector<std::string> sizeNotice(std::string_view need, TerminalSize size,
                                    std::string_view advice = {});

// Shows `frame` on `device` when its terminal has at least `columns` x `lines`, else the
// notice (sizeNotice of `need` and `advice`), which is drawn again only when its text
// changes, and else only rings the bell when `bell`. After a change of the terminal's size
// everything is drawn again. Returns true when the notice stands.
bool presentSized(TerminalDevice& device, SizedView& view, const Frame& frame, int columns,
                  int lines, std::string_view need, std::string_view advice, bool bell);

}  // namespace pw
