// The text forms of a display file: plain, in ASCII stand-ins, and with colour strings.
#include "viewer/view_text.h"

#include <gtest/gtest.h>

#include "viewer/screen_file.h"

namespace pw {
namespace {

TEST(ViewText, PlainAndAnsiForms) {
  const ViewedScreen screen =
      parseDisplayFile("\x0c\x02\x03\r\n \x1b[1;34;44m\xda\xc4 \x1b[0;37;40m  \r\n");
  ViewStyle plain{false, true};
  EXPECT_EQ(renderView(screen, plain), "\n \u250c\u2500\n");
  ViewStyle ascii{false, false};
  EXPECT_EQ(renderView(screen, ascii), "\n +-\n");
  ViewStyle ansi{true, true};
  EXPECT_EQ(renderView(screen, ansi), "\n\x1b[37;40m \x1b[94;44m\u250c\u2500 \x1b[0m\n");
}

}  // namespace
}  // namespace pw
