// A display file read back into the cells a caller's ANSI terminal would show: code page
// 437 bytes, the SGR colour strings, the lead bytes, with what did not fit counted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"

namespace pw {

// A display file is a few hundred lines of 75 columns; anything past these bounds is
// not one and is left out, so no file can make the viewer hold more than this.
inline constexpr std::size_t kMaxViewLines = 400;
inline constexpr std::size_t kMaxViewBytes = 256 * 1024;
inline constexpr std::size_t kMaxEscapeBytes = 16;

// What a file held that a display file does not, counted as it was left out.
struct ViewProblems {
  std::size_t unknownEscapes = 0;  // escape sequences other than SGR colours, skipped
  std::size_t unknownColours = 0;  // SGR numbers other than colours, bright and reset
  std::size_t controlBytes = 0;    // control bytes shown as their glyphs
  std::size_t cutCharacters = 0;   // characters past column 80, left out
  bool cutLines = false;           // the file went on past kMaxViewLines lines
  bool cutBytes = false;           // the file is longer than kMaxViewBytes

  bool any() const {
    return unknownEscapes + unknownColours + controlBytes + cutCharacters > 0 || cutLines ||
           cutBytes;
  }
};

// The picture of a display file: its lines from the top of the screen (after the last
// clear), each 80 cells of a code page 437 byte with its PC colours (0-15).
struct ViewedScreen {
  std::vector<ScreenRow> lines;
  ViewProblems problems;
};

// Reads `bytes` as a terminal would: CR to column 1, LF to the start of the next line,
// 0x0C clears the screen, 0x02 and 0x03 show nothing, TAB to the next multiple of 8,
// ESC "[" ... "m" sets the colours (0 reset, 1 bright, 22 normal, 5 and 25 blink, which
// a PC shows as nothing here, 30-37, 39, 40-47, 49); other escape sequences are skipped.
// `truncated` says the bytes are only the first kMaxViewBytes of the file.
ViewedScreen parseDisplayFile(std::string_view bytes, bool truncated = false);

// One line telling what was left out, "" when nothing was.
std::string problemReport(const ViewProblems& problems);

}  // namespace pw
