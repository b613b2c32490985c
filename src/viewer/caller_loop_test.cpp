// The caller view's keys: what each does to the place, the ends of the lists, and the
// frame with its status line under the caller's rows.
#include "viewer/caller_loop.h"

#include <gtest/gtest.h>

#include "display/area_table.h"

namespace pw {
namespace {

// Drives the caller loop's pure parts, applyCallerKey and callerFrame, without a terminal device
// or a BBS on disk. The two helpers build key events that differ in `hasCharacter`, which lets a
// test send the same byte once as a character and once as a scan code. The key test runs a table
// of places before and after a key, and the frame test builds one small screen and compares its
// frame with and without the status line.
KeyEvent character(char c) {
  return KeyEvent{true, static_cast<unsigned char>(c)};
}
KeyEvent scan(unsigned char code) {
  return KeyEvent{false, code};
}

TEST(CallerLoop, KeysStepThePlaceAndStopAtTheEnds) {
  // Taken from the table, so the case at the right end still holds when areas are added.
  const std::size_t lastArea = kAreaTable.size() - 1;
  struct Case {
    const char* name;
    CallerPlace from;
    KeyEvent key;
    CallerKeyEffect effect;
    CallerPlace to;
  };
  // Each place lists level, area, plain and rows in that order, and leaves `ice` at its default. A
  // refused or quitting key must leave the place as it was, so there `from` and `to` are the same.
  const Case cases[] = {
      {"up", {1, 1, false, 24}, scan(kScanUp), CallerKeyEffect::kMoved, {0, 1, false, 24}},
      {"up at the first level",
       {0, 1, false, 24},
       scan(kScanUp),
       CallerKeyEffect::kRefused,
       {0, 1, false, 24}},
      {"down", {1, 1, false, 24}, scan(kScanDown), CallerKeyEffect::kMoved, {2, 1, false, 24}},
      {"down at the last level",
       {2, 1, false, 24},
       scan(kScanDown),
       CallerKeyEffect::kRefused,
       {2, 1, false, 24}},
      {"left", {0, 1, false, 24}, scan(kScanLeft), CallerKeyEffect::kMoved, {0, 0, false, 24}},
      {"left at the first area",
       {0, 0, false, 24},
       scan(kScanLeft),
       CallerKeyEffect::kRefused,
       {0, 0, false, 24}},
      {"right at the last area",
       {0, lastArea, false, 24},
       scan(kScanRight),
       CallerKeyEffect::kRefused,
       {0, lastArea, false, 24}},
      {"p", {0, 1, false, 24}, character('p'), CallerKeyEffect::kMoved, {0, 1, true, 24}},
      {"P back", {0, 1, true, 24}, character('P'), CallerKeyEffect::kMoved, {0, 1, false, 24}},
      {"r", {0, 1, false, 24}, character('r'), CallerKeyEffect::kMoved, {0, 1, false, 25}},
      {"R back", {0, 1, false, 25}, character('R'), CallerKeyEffect::kMoved, {0, 1, false, 24}},
      {"q", {0, 1, false, 24}, character('q'), CallerKeyEffect::kQuit, {0, 1, false, 24}},
      {"Q", {0, 1, false, 24}, character('Q'), CallerKeyEffect::kQuit, {0, 1, false, 24}},
      {"Esc", {0, 1, false, 24}, character(0x1B), CallerKeyEffect::kQuit, {0, 1, false, 24}},
      {"another key",
       {0, 1, false, 24},
       character('x'),
       CallerKeyEffect::kRefused,
       {0, 1, false, 24}},
      {"a scan code with q's byte is no q",
       {0, 1, false, 24},
       scan('q'),
       CallerKeyEffect::kRefused,
       {0, 1, false, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because applyCallerKey changes the place it is given and the cases are const.
    CallerPlace place = c.from;
    // With 3 levels the last index is 2, which is why "down" from 1 moves and from 2 is refused.
    EXPECT_EQ(applyCallerKey(place, c.key, 3), c.effect);
    EXPECT_EQ(place.level, c.to.level);
    EXPECT_EQ(place.area, c.to.area);
    EXPECT_EQ(place.plain, c.to.plain);
    EXPECT_EQ(place.rows, c.to.rows);
  }
}

TEST(CallerLoop, TheFrameIsTheRowsThenTheStatusLineWhenThereIsRoom) {
  CallerShown shown;
  // Two rows are enough here: callerFrame takes the height from the screen, so the status line
  // lands at index 2.
  shown.screen = typeToCaller("ab\r\ncd", 2);
  shown.status = "Level 10";
  const Frame alone = callerFrame(shown, false);
  EXPECT_EQ(alone.rowCount, 2);
  const Frame frame = callerFrame(shown, true);
  EXPECT_EQ(frame.rowCount, 3);
  EXPECT_EQ(frame.rows[1][1], (Cell{'d', 7, 0}));
  EXPECT_EQ(frame.rows[2][0], (Cell{'L', 0, 7}));
  // The status text has 9 characters, so column 79 shows that the bar is filled with blanks to the
  // edge.
  EXPECT_EQ(frame.rows[2][79], (Cell{' ', 0, 7}));
  // The cursor stays after "cd" in the caller's second row and is not drawn down to the status
  // line.
  EXPECT_EQ(frame.cursorRow, 1);
  EXPECT_EQ(frame.cursorCol, 2);
}

}  // namespace
}  // namespace pw
