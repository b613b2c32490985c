// The text form of a parsed display file, for a text file or, as ANSI text, for another
// program (a terminal is shown the cells themselves, through the terminal device).
#pragma once

#include <string>

#include "viewer/screen_file.h"

namespace pw {

struct ViewStyle {
  bool colour = true;  // SGR colour strings for the PC colours of the cells
  bool utf8 = true;    // glyphs in UTF-8, else the ASCII stand-ins
};

// The screen's lines, each without the blank cells at its end (blank: a space on black;
// without colour, any space), and ended by a line end. With colour each line starts from
// reset colours and ends with them, so a line never colours what follows it.
std::string renderView(const ViewedScreen& screen, const ViewStyle& style);

}  // namespace pw
