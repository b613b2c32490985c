// The display file parser: a small ANSI terminal that knows the colour strings only.
#include "viewer/screen_file.h"

#include <array>

namespace pw {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kClear = 0x0C;
constexpr unsigned char kTab = 0x09;
constexpr std::size_t kTabStop = 8;
constexpr unsigned char kDefaultFg = 7;
// Added to a foreground of 0-7 to give the bright colours 8-15.
constexpr unsigned char kBrightBit = 8;
// ANSI colour numbers 0-7 (black, red, green, yellow, blue, ...) as PC palette numbers.
constexpr std::array<unsigned char, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

// Keeps the cursor and the current colours between calls and writes the cells into the caller's
// screen, which must outlive it. parseDisplayFile takes the escape sequences apart, so put never
// sees an ESC.
class ScreenParser {
 public:
  explicit ScreenParser(ViewedScreen& screen) : screen_(screen) {}

  // Returns false when the file has run past the last line the viewer keeps.
  bool put(unsigned char ch) {
    switch (ch) {
      case '\r':
        // The cells of the line stay and are overwritten one by one: "AB", CR, "C" leaves "CB".
        col_ = 0;
        return true;
      case '\n':
        return newLine();
      case kClear:
        // Only the cells go: the current colours and the problems counted so far are kept.
        screen_.lines.clear();
        row_ = col_ = 0;
        return true;
      case 0x02:
      case 0x03:
        return true;
      case kTab:
        // Places at least one blank, so a tab in column index 3 moves to 8 and one at 8 moves to
        // 16. The width test ends the loop where place no longer moves the column.
        do place(' ');
        while (col_ % kTabStop != 0 && col_ < kScreenWidth);
        return true;
      default:
        break;
    }
    if (ch < 0x20 || ch == 0x7F) ++screen_.problems.controlBytes;
    place(ch);
    return true;
  }

  // Applies the numbers from left to right. Empty params still make one turn with an empty number,
  // which colour takes as 0, so ESC "[m" resets.
  void colours(std::string_view params) {
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = std::min(params.find(';', start), params.size());
      colour(params.substr(start, end - start));
      if (end >= params.size()) break;
      start = end + 1;
    }
  }

 private:
  // Refusing to leave the last line keeps row_ below kMaxViewLines, which is what bounds the
  // resize in place. No line is added here, so line ends after the last text add none.
  bool newLine() {
    col_ = 0;
    if (row_ + 1 >= kMaxViewLines) return false;
    ++row_;
    return true;
  }

  void place(unsigned char ch) {
    // There is no wrap to the next line: the character is counted and dropped until a CR, LF or
    // clear moves the column back.
    if (col_ >= kScreenWidth) {
      ++screen_.problems.cutCharacters;
      return;
    }
    if (screen_.lines.size() <= row_) screen_.lines.resize(row_ + 1);
    // Bright is joined in only when a cell is placed, so "1;33" and "33;1" both give 6 + 8 = 14,
    // and a later colour number keeps it.
    const auto fg = static_cast<unsigned char>(fg_ | (bright_ ? kBrightBit : 0));
    screen_.lines[row_][col_] = Cell{ch, fg, bg_};
    ++col_;
  }

  void colour(std::string_view number) {
    int value = 0;
    for (char c : number) {
      // Tested before the multiplication, so value never exceeds 9999 and cannot overflow, however
      // many digits follow. A refused number leaves the colours as they were.
      if (c < '0' || c > '9' || value > 999) {
        ++screen_.problems.unknownColours;
        return;
      }
      value = value * 10 + (c - '0');
    }
    if (value == 0) {
      fg_ = kDefaultFg;
      bg_ = 0;
      bright_ = false;
    } else if (value == 1) {
      bright_ = true;
    } else if (value == 22) {
      bright_ = false;
    } else if (value == 5 || value == 25) {
      // Blink: a PC shows it as a bright background or blinking; neither is drawn here.
    } else if (value >= 30 && value <= 37) {
      fg_ = kPcColour[static_cast<std::size_t>(value - 30)];
    } else if (value == 39) {
      fg_ = kDefaultFg;
    } else if (value >= 40 && value <= 47) {
      bg_ = kPcColour[static_cast<std::size_t>(value - 40)];
    } else if (value == 49) {
      bg_ = 0;
    } else {
      ++screen_.problems.unknownColours;
    }
  }

  ViewedScreen& screen_;
  std::size_t row_ = 0;
  std::size_t col_ = 0;
  unsigned char fg_ = kDefaultFg;
  unsigned char bg_ = 0;
  bool bright_ = false;
};

// The three byte ranges do not overlap, so each loop in parseDisplayFile stops where the next part
// of a sequence begins.
bool isParameterByte(unsigned char ch) {
  return ch >= 0x30 && ch <= 0x3F;
}
bool isIntermediateByte(unsigned char ch) {
  return ch >= 0x20 && ch <= 0x2F;
}
bool isFinalByte(unsigned char ch) {
  return ch >= 0x40 && ch <= 0x7E;
}

}  // namespace

ViewedScreen parseDisplayFile(std::string_view bytes, bool truncated) {
  ViewedScreen screen;
  screen.problems.cutBytes = truncated;
  ScreenParser parser(screen);
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch != kEsc) {
      if (!parser.put(ch)) {
        // Only an end of file or line ends may follow the last line kept.
        screen.problems.cutLines = bytes.find_first_not_of("\r\n", i + 1) != std::string_view::npos;
        break;
      }
      ++i;
      continue;
    }
    // ESC "[", parameter bytes, intermediate bytes, one final byte. Anything else
    // ends the sequence as unknown, and the byte that broke it is read as text.
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ++screen.problems.unknownEscapes;
      // Only the ESC is dropped, so ESC "XY" shows as "XY".
      ++i;
      continue;
    }
    std::size_t j = i + 2;
    while (j < bytes.size() && isParameterByte(static_cast<unsigned char>(bytes[j]))) ++j;
    const std::string_view params = bytes.substr(i + 2, j - (i + 2));
    while (j < bytes.size() && isIntermediateByte(static_cast<unsigned char>(bytes[j]))) ++j;
    const bool complete = j < bytes.size() && isFinalByte(static_cast<unsigned char>(bytes[j]));
    // j - i counts from the ESC up to the final byte, so with its "m" a colour string may have 16
    // bytes at most. A longer one, or one with parameter bytes such as "?", is skipped whole and
    // counted once.
    if (complete && bytes[j] == 'm' && j - i < kMaxEscapeBytes &&
        params.find_first_not_of("0123456789;") == std::string_view::npos) {
      parser.colours(params);
    } else {
      ++screen.problems.unknownEscapes;
    }
    // An incomplete sequence resumes at the byte that broke it: in ESC "[1", CR, "Z" the CR still
    // acts and Z is shown. j is at least i + 2, so the loop always moves on.
    i = complete ? j + 1 : j;
  }
  return screen;
}

// Must give text exactly when ViewProblems::any() is true, as collectPictures asks any() before it
// adds the report; a new kind of problem belongs in both.
std::string problemReport(const ViewProblems& problems) {
  std::string report;
  auto add = [&report](std::string part) {
    if (!report.empty()) report += "; ";
    report += part;
  };
  auto counted = [](std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + (count == 1 ? one : many);
  };
  if (problems.unknownEscapes > 0) {
    add(counted(problems.unknownEscapes, " unknown escape sequence skipped",
                " unknown escape sequences skipped"));
  }
  if (problems.unknownColours > 0) {
    add(counted(problems.unknownColours, " unknown colour number skipped",
                " unknown colour numbers skipped"));
  }
  if (problems.controlBytes > 0) {
    add(counted(problems.controlBytes, " control byte shown as its glyph",
                " control bytes shown as their glyphs"));
  }
  if (problems.cutCharacters > 0) {
    add(counted(problems.cutCharacters, " character past column 80 left out",
                " characters past column 80 left out"));
  }
  if (problems.cutLines) add("the lines past line " + std::to_string(kMaxViewLines) + " left out");
  if (problems.cutBytes) {
    add("the bytes past the first " + std::to_string(kMaxViewBytes / 1024) + " KiB left out");
  }
  return report;
}

}  // namespace pw
