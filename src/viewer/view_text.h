// The bytes that show a parsed display file: on a terminal, in a text file, or as ANSI
// text for another program.
#pragma once

#include <string>

#include "viewer/screen_file.h"

namespace pw {

struct ViewStyle {
  bool colour = true;     // SGR colour strings for the PC colours of the cells
  bool utf8 = true;       // glyphs in UTF-8, else the ASCII stand-ins
  bool terminal = false;  // clear the screen first and end lines in CR LF (raw mode)
};

// The screen's lines, each without the blank cells at its end (blank: a space on black;
// without colour, any space), and ended by a line end. With colour each line starts from
// reset colours and ends with them, so a line never colours what follows it.
std::string renderView(const ViewedScreen& screen, const ViewStyle& style);

}  // namespace pw
