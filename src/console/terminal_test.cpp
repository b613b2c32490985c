// The terminal front end on a pseudo-terminal and on pipes: keys read, frames and
// notices written, the pause, the end of input, and the plain text log.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/console.h"
#include "platform/test_support.h"

namespace pw {
namespace {

using namespace std::chrono_literals;

// A console whose terminal is the program side of a fresh pseudo-terminal of the
// given size; `opened` says whether the terminal could be opened.
struct PtyConsole {
  Pty pty;
  Terminal terminal;
  Console console;
  Result<void> opened;

  explicit PtyConsole(int columns = 80, int lines = 25) {
    pty.resize(columns, lines);
    opened = openTerminal(terminal, pty.slave, pty.slave);
    console.terminal = &terminal;
  }
};

TEST(TerminalTest, KeysFromTheTerminal) {
  PtyConsole s;
  ASSERT_TRUE(s.opened);
  s.terminal.utf8 = true;
  EXPECT_EQ(pollKey(s.console), "") << "nothing typed yet";
  ASSERT_TRUE(s.pty.type("5\r\x1b[A\x1bOP\x1b[[E\x1b[24~\xe2\x94\x80"));
  const std::string expected[] = {"5",
                                  "\r",
                                  std::string("\0H", 2),
                                  std::string("\0;", 2),
                                  std::string("\0?", 2),
                                  std::string("\0\x86", 2),
                                  "\xc4"};
  for (const std::string& key : expected) {
    SCOPED_TRACE(testing::PrintToString(key));
    EXPECT_EQ(waitKey(s.console), key);
  }
  ASSERT_TRUE(s.pty.type("\x1b"));
  EXPECT_EQ(waitKey(s.console), "\x1b") << "a lone Escape, after the escape wait";
  ASSERT_TRUE(s.pty.type("q"));
  EXPECT_EQ(waitKey(s.console), "q");
}

TEST(TerminalTest, HangupEndsTheInput) {
  PtyConsole s;
  ASSERT_TRUE(s.opened);
  ASSERT_TRUE(s.pty.type("k"));
  EXPECT_EQ(waitKey(s.console), "k");
  s.pty.closeMaster();
  EXPECT_EQ(waitKey(s.console), std::nullopt);
  EXPECT_EQ(waitKey(s.console), std::nullopt) << "and stays ended";
  EXPECT_EQ(pollKey(s.console), "");
}

TEST(TerminalTest, FramesSendTheWholeScreenThenOnlyChanges) {
  PtyConsole s;
  ASSERT_TRUE(s.opened);
  s.terminal.utf8 = true;
  int confirmed = 1;
  drawHeader(s.console, confirmed);
  printText(s.console, "Your Choice (1 - 7): ");
  beep(s.console);
  flushConsole(s.console);
  // The frame, then the cursor left below the text at the end.
  std::string out = s.pty.readUntil("\x1b[3;22H\x1b[?25h\x1b[4;1H");
  EXPECT_NE(out.find("\x1b[2J\x1b[1;1H\x1b[30;47mSF Panelwright v1.0"), std::string::npos);
  EXPECT_NE(out.find("\x1b[3;1H\x1b[37;40mYour Choice (1 - 7): "), std::string::npos);
  EXPECT_NE(out.find('\a'), std::string::npos) << "the bell";
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos) << "no alternate screen";

  s.pty.received.clear();
  printLine(s.console, "\x1b");
  flushConsole(s.console);
  out = s.pty.readUntil("\x1b[?25h\x1b[4;1H");
  // Only the changed cell; then, the program ending, the cursor below the last text.
  EXPECT_EQ(out, "\x1b[?25l\x1b[3;22H\x1b[37;40m\u2190\x1b[4;1H\x1b[?25h\x1b[4;1H");
}

TEST(TerminalTest, SmallTerminalGetsANoticeUntilLargeEnough) {
  PtyConsole s(60, 20);
  ASSERT_TRUE(s.opened);
  printLine(s.console, "Please Choose:");
  flushConsole(s.console);
  std::string out = s.pty.readUntil("60 x 20.");
  EXPECT_NE(out.find("\x1b[2JPanelwright needs 80 x 24; this terminal is 60 x 20."),
            std::string::npos);
  EXPECT_EQ(out.find("Please Choose:"), std::string::npos);
  s.pty.resize(80, 25);
  flushConsole(s.console);
  out = s.pty.readUntil("Please Choose:");
  EXPECT_NE(out.find("\x1b[2J\x1b[1;1H\x1b[37;40mPlease Choose:"), std::string::npos);
}

TEST(TerminalTest, PauseDiscardsTypedAheadAndEndsOnAKey) {
  PtyConsole s;
  ASSERT_TRUE(s.opened);
  s.console.pendingKeys.push_back("a");
  ASSERT_TRUE(s.pty.type("bc"));
  std::this_thread::sleep_for(50ms);  // let the typed keys reach the program's side
  std::thread typist([&s] {
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(s.pty.type("d"));
  });
  const auto start = std::chrono::steady_clock::now();
  pause(s.console, 60);
  typist.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the key ended the pause";
  EXPECT_EQ(pollKey(s.console), "d") << "the key that ended it stays pending";
  EXPECT_EQ(pollKey(s.console), "");
}

TEST(TerminalTest, PipesGiveKeysAndAPlainTextLog) {
  Pipe input;
  Pipe output;
  ASSERT_TRUE(input.write("5y"));
  input.closeWrite();
  {
    Terminal terminal;
    ASSERT_TRUE(openTerminal(terminal, input.readEnd, output.writeEnd));
    EXPECT_FALSE(terminal.device.inputIsTerminal);
    EXPECT_FALSE(terminal.device.outputIsTerminal);
    Console console;
    console.terminal = &terminal;
    clearScreen(console);  // nothing shown yet: nothing logged
    printLine(console, "first screen   ");
    printLine(console, "");
    printLine(console, "\xc4\xc4 end");
    EXPECT_EQ(waitKey(console), "5");
    int confirmed = 0;
    drawHeader(console, confirmed);
    beep(console);
    for (int i = 1; i <= 24; ++i) printLine(console, "line " + std::to_string(i));
    EXPECT_EQ(waitKey(console), "y");
    EXPECT_EQ(waitKey(console), std::nullopt) << "the input has ended";
    clearScreen(console);
    printText(console, "last");
    flushConsole(console);
    closeTerminal(terminal);
  }
  std::string expected = "first screen\n\n\u2500\u2500 end\n\f\n";
  // The header's two rows and line 1 scroll off; the rest is the screen when cleared.
  expected += std::string(kTitleLine) + "\n" + std::string(kNoticeLine) + "\n";
  for (int i = 1; i <= 24; ++i) expected += "line " + std::to_string(i) + "\n";
  expected += "\f\nlast\n";
  EXPECT_EQ(output.readAll(), expected);
}

}  // namespace
}  // namespace pw
