// The text forms of a display file: UTF-8, ASCII stand-ins, code page 437 with CR LF,
// and with colour strings.
#include "viewer/view_text.h"

#include <gtest/gtest.h>

#include "viewer/screen_file.h"

namespace pw {
namespace {

TEST(ViewText, EachForm) {
  // A corner, a line and a shade on the first row, a plain row under it.
  const ViewedScreen screen =
      parseDisplayFile("\x0c\x02\x03\r\n \x1b[1;34;44m\xda\xc4\xb1 \x1b[0;37;40m  \r\nA x\r\n");
  struct Case {
    const char* name;
    ViewStyle style;
    std::string expected;
  };
  const Case cases[] = {
      {"UTF-8", {false, ViewGlyphs::kUtf8, false}, "\n \u250c\u2500\u2592\nA x\n"},
      {"ASCII", {false, ViewGlyphs::kAscii, false}, "\n +-#\nA x\n"},
      {"code page 437, CR LF", {false, ViewGlyphs::kCp437, true}, "\r\n \xda\xc4\xb1\r\nA x\r\n"},
      {"colour",
       {true, ViewGlyphs::kUtf8, false},
       "\n\x1b[37;40m \x1b[94;44m\u250c\u2500\u2592 \x1b[0m\n\x1b[37;40mA x\x1b[0m\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(renderView(screen, c.style), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace pw
