// The text form of a parsed display file, for a text file or, as ANSI text, for another
// program (a terminal is shown the cells themselves, through the terminal device).
#pragma once

#include <string>

#include "viewer/screen_file.h"

namespace pw {

enum class ViewGlyphs {
  kUtf8,   // each cell's glyph in UTF-8
  kAscii,  // ASCII stand-ins for the frame and shade characters
  kCp437,  // the cells' own bytes, as DOS and Windows tools read a file (a control
           // byte, which would act on the console, as '?'; 0x00 as a space)
};

struct ViewStyle {
  bool colour = true;  // SGR colour strings for the PC colours of the cells
  ViewGlyphs glyphs = ViewGlyphs::kUtf8;
  bool crlf = false;  // lines end in CR LF, else in LF
};

// How text to a pipe or file is written on this host: on Windows as the program's log
// is, code page 437 with CR LF, so that TYPE and MORE show the frames; elsewhere in
// UTF-8 (or ASCII stand-ins where the locale is not UTF-8) with LF.
#ifdef _WIN32
inline constexpr bool kHostViewCp437 = true;
#else
inline constexpr bool kHostViewCp437 = false;
#endif

// The screen's lines, each without the blank cells at its end (blank: a space on black;
// without colour, any space), and ended by a line end. With colour each line starts from
// reset colours and ends with them, so a line never colours what follows it.
std::string renderView(const ViewedScreen& screen, const ViewStyle& style);

}  // namespace pw
