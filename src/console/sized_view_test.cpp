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

TEST(SizedView, TheNoticeSaysWhatIsNeededAndIsCutToTheTerminal) {
  EXPECT_EQ(sizeNotice("Panelwright needs 80 x 24", {60, 20}),
            "Panelwright needs 80 x 24; this terminal is 60 x 20.");
  EXPECT_EQ(sizeNotice("pwview needs 80 x 25", {100, 24}, "Press r."),
            "pwview needs 80 x 25; this terminal is 100 x 24. Press r.");
  EXPECT_EQ(sizeNotice("Panelwright needs 80 x 24", {20, 5}), "Panelwright needs 80");
}

}  // namespace
}  // namespace pw
