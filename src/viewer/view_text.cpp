// The text form of a parsed display file, with the console's colour strings and glyphs.
#include "viewer/view_text.h"

#include "codec/cp437.h"
#include "codec/frame_render.h"

namespace pw {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;
constexpr char kStandIn = '?';

// With colour, a space on a non-black background paints something and must survive the trimming;
// the foreground does not matter, as a blank shows none of it.
bool isBlank(const Cell& cell, bool colour) {
  return (cell.ch == ' ' || cell.ch == 0) && (!colour || cell.bg == 0);
}

}  // namespace

std::string renderView(const ViewedScreen& screen, const ViewStyle& style) {
  std::string out;
  for (const ScreenRow& row : screen.lines) {
    std::size_t end = row.size();
    while (end > 0 && isBlank(row[end - 1], style.colour)) --end;
    // Starts false on each row, since a coloured row before it ended with a reset: the first cell
    // then writes its colours whatever they are, and `last` is not read until it is set.
    bool coloured = false;
    Cell last;
    for (std::size_t c = 0; c < end; ++c) {
      const Cell& cell = row[c];
      if (style.colour &&
          (!coloured || cell.fg != last.fg || cell.bg != last.bg || cell.blink != last.blink)) {
        out += sgrAttributes(cell, coloured && last.blink);
        coloured = true;
        last = cell;
      }
      switch (style.glyphs) {
        case ViewGlyphs::kUtf8:
          appendCp437Utf8(out, cell.ch);
          break;
        case ViewGlyphs::kAscii:
          out += cp437Ascii(cell.ch);
          break;
        case ViewGlyphs::kCp437:
          // Tested before the control range, which 0x00 also falls in: it would come out as '?'.
          if (cell.ch == 0) {
            out += ' ';
          } else {
            out += cell.ch < kFirstPrintable || cell.ch == kDelete ? kStandIn
                                                                   : static_cast<char>(cell.ch);
          }
          break;
      }
    }
    // A row with no cells left after trimming wrote no colours, so it gets no reset and is just a
    // line end.
    if (coloured) out += kReset;
    out += style.crlf ? "\r\n" : "\n";
  }
  return out;
}

}  // namespace pw
