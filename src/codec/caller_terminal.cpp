// The caller's terminal: an 80-column ANSI screen of a fixed height, with the wrap at
// the 80th column and the scrolling that a menu taller than the screen meets.
#include "codec/caller_terminal.h"

#include <array>

namespace pw {
namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kFormFeed = 0x0C;
constexpr unsigned char kBackspace = 0x08;
constexpr unsigned char kTab = 0x09;
constexpr int kTabStop = 8;
constexpr unsigned char kDefaultFg = 7;
constexpr unsigned char kDefaultBg = 0;
constexpr unsigned char kBrightBit = 8;
// ANSI colour numbers 0-7 (black, red, green, yellow, blue, magenta, cyan, white) as
// PC palette numbers.
constexpr std::array<unsigned char, 8> kPcColour = {0, 4, 2, 6, 1, 5, 3, 7};

struct Terminal {
  std::vector<ScreenRow> rows;
  std::vector<std::size_t> lineOf;  // the file's line each row was entered on, as `rows`
  std::size_t top = 0;              // rows[top] is the screen's first row: scrolling moves `top`
  int row = 0;
  int col = 0;
  unsigned char fg = kDefaultFg;
  unsigned char bg = kDefaultBg;
  bool bright = false;
  std::size_t scrolled = 0;
  std::size_t line = 0;  // LFs since the last clear

  Cell blank() const { return Cell{' ', kDefaultFg, bg}; }

  ScreenRow& at(int r) { return rows[(top + static_cast<std::size_t>(r)) % rows.size()]; }

  void clear() {
    for (ScreenRow& r : rows) r.fill(blank());
    lineOf.assign(rows.size(), 0);
    top = 0;
    row = col = 0;
    scrolled = 0;
    line = 0;
  }

  // Down one row, scrolling at the last; the row entered shows the line now typed.
  void down() {
    if (row + 1 < static_cast<int>(rows.size())) {
      ++row;
    } else {
      rows[top].fill(blank());
      top = (top + 1) % rows.size();
      ++scrolled;
    }
    lineOf[(top + static_cast<std::size_t>(row)) % rows.size()] = line;
  }

  void draw(unsigned char ch) {
    const auto shownFg = static_cast<unsigned char>(fg | (bright ? kBrightBit : 0));
    at(row)[static_cast<std::size_t>(col)] = Cell{ch, shownFg, bg};
    if (++col == kScreenWidth) {
      col = 0;
      down();
    }
  }

  void control(unsigned char ch) {
    switch (ch) {
      case '\r':
        col = 0;
        break;
      case '\n':
        ++line;
        down();
        break;
      case kFormFeed:
        clear();
        break;
      case kBackspace:
        if (col > 0) --col;
        break;
      case kTab:
        col = std::min(kScreenWidth - 1, (col / kTabStop + 1) * kTabStop);
        break;
      default:
        break;  // draws nothing
    }
  }

  void colour(int value) {
    if (value == 0) {
      fg = kDefaultFg;
      bg = kDefaultBg;
      bright = false;
    } else if (value == 1) {
      bright = true;
    } else if (value == 22) {
      bright = false;
    } else if (value >= 30 && value <= 37) {
      fg = kPcColour[static_cast<std::size_t>(value - 30)];
    } else if (value == 39) {
      fg = kDefaultFg;
    } else if (value >= 40 && value <= 47) {
      bg = kPcColour[static_cast<std::size_t>(value - 40)];
    } else if (value == 49) {
      bg = kDefaultBg;
    }
  }

  // The numbers of an SGR sequence, ';' between them; an empty one is 0.
  void colours(std::string_view params) {
    int value = 0;
    bool valid = true;
    for (char c : params) {
      if (c == ';') {
        if (valid) colour(value);
        value = 0;
        valid = true;
      } else if (c >= '0' && c <= '9' && value < 1000) {
        value = value * 10 + (c - '0');
      } else {
        valid = false;  // a private or sub-parameter form: not a colour
      }
    }
    if (valid) colour(value);
  }
};

bool inRange(unsigned char ch, unsigned char low, unsigned char high) {
  return ch >= low && ch <= high;
}

}  // namespace

CallerScreen typeToCaller(std::string_view bytes, int rows) {
  Terminal t;
  t.rows.assign(static_cast<std::size_t>(rows < 1 ? 1 : rows), ScreenRow{});
  t.clear();
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto ch = static_cast<unsigned char>(bytes[i]);
    if (ch != kEsc) {
      if (ch < 0x20) {
        t.control(ch);
      } else {
        t.draw(ch);
      }
      ++i;
      continue;
    }
    // ESC "[", parameter bytes, intermediate bytes, one final byte; ESC and one byte;
    // a byte that breaks a sequence ends it and is read as it stands.
    if (i + 1 < bytes.size() && bytes[i + 1] != '[' &&
        inRange(static_cast<unsigned char>(bytes[i + 1]), 0x30, 0x7E)) {
      i += 2;
      continue;
    }
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      ++i;
      continue;
    }
    std::size_t j = i + 2;
    while (j < bytes.size() && inRange(static_cast<unsigned char>(bytes[j]), 0x30, 0x3F)) ++j;
    const std::string_view params = bytes.substr(i + 2, j - (i + 2));
    while (j < bytes.size() && inRange(static_cast<unsigned char>(bytes[j]), 0x20, 0x2F)) ++j;
    if (j < bytes.size() && inRange(static_cast<unsigned char>(bytes[j]), 0x40, 0x7E)) {
      if (bytes[j] == 'm' && j == i + 2 + params.size()) t.colours(params);
      ++j;
    }
    i = j;
  }
  CallerScreen screen;
  screen.rows.reserve(t.rows.size());
  for (int r = 0; r < static_cast<int>(t.rows.size()); ++r) screen.rows.push_back(t.at(r));
  screen.cursorRow = t.row;
  screen.cursorCol = t.col;
  screen.scrolledAway = t.scrolled;
  screen.topLine = t.lineOf[t.top];
  return screen;
}

}  // namespace pw
