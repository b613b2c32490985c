// The console front end on pipes, on every host: keys from the input's bytes and the
// plain text log of the screens.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/console.h"
#include "platform/test_support.h"

namespace pw {
namespace {

TEST(TerminalTest, PipesGiveKeysAndAPlainTextLog) {
  Pipe input;
  Pipe output;
  ASSERT_TRUE(input.write("5y"));
  input.closeWrite();
  {
    Terminal terminal;
    ASSERT_TRUE(openTerminal(terminal, input.readEnd, output.writeEnd));
    EXPECT_FALSE(terminal.device.inputIsTerminal);
    EXPECT_FALSE(terminal.device.outputIsTerminal());
    Console console;
    console.terminal = &terminal;
    clearScreen(console);  // nothing shown yet: nothing logged
    printLine(console, "first screen   ");
    printLine(console, "");
    printLine(console, "\xc4\xc4 end");
    EXPECT_EQ(waitKey(console), "5");
    drawHeader(console);
    beep(console);
    for (int i = 1; i <= 24; ++i) printLine(console, "line " + std::to_string(i));
    EXPECT_EQ(waitKey(console), "y");
    EXPECT_EQ(waitKey(console), std::nullopt) << "the input has ended";
    clearScreen(console);
    printText(console, "last");
    flushConsole(console);
    closeTerminal(terminal);
  }
  // The log as the host's console and tools read it.
#ifdef _WIN32
  const std::string rule = "\xc4\xc4";
  const std::string end = "\r\n";
#else
  const std::string rule = "\u2500\u2500";
  const std::string end = "\n";
#endif
  std::string expected = "first screen" + end + end + rule + " end" + end + "\f" + end;
  // The header's two rows and line 1 scroll off; the rest is the screen when cleared.
  expected += std::string(kTitleLine) + end + std::string(kNoticeLine) + end;
  for (int i = 1; i <= 24; ++i) expected += "line " + std::to_string(i) + end;
  expected += "\f" + end + "last" + end;
  EXPECT_EQ(output.readAll(), expected);
}

}  // namespace
}  // namespace pw
