// The size notice's text and the test of a terminal too small for a view.
#include "console/sized_view.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

TEST(SizedView, TooSmallOnlyWhenKnownAndShort) {
  struct Case {
    TerminalSize size;
    bool tooSmall;
  };
  const Case cases[] = {
      {{80, 24}, false}, {{132, 50}, false}, {{79, 24}, true},
      {{80, 23}, true},  {{0, 0}, false},    {{0, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tooSmallFor(c.size, 80, 24), c.tooSmall) << c.size.columns << " x " << c.size.lines;
  }
}

TEST(SizedView, TheNoticeSaysWhatIsNeededAndWhatToDoInTheTerminalsColumns) {
  using Lines = std::vector<std::string>;
  EXPECT_EQ(sizeNotice("Panelwright needs 80 x 24", {60, 20}),
            Lines{"Panelwright needs 80 x 24; this terminal is 60 x 20."});
  EXPECT_EQ(sizeNotice("Panelwright needs 80 x 24", {20, 5}), Lines{"Panelwright needs 80"});
  EXPECT_EQ(sizeNotice("pwview needs 80 x 25", {100, 24}, "Press r."),
            (Lines{"pwview needs 80 x 25; this terminal is 100 x 24.", "Press r."}));
  // The advice broken at blanks; a word longer than the line cut.
  EXPECT_EQ(sizeNotice("pw needs 80 x 25", {12, 24}, "Make it larger, or r; a-very-long-word q"),
            (Lines{"pw needs 80 ", "Make it", "larger, or", "r;", "a-very-long-", "q"}));
}

}  // namespace
}  // namespace pw
