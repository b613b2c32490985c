// The terminal front end on a pseudo-terminal: keys read, frames and notices written,
// the pause and the end of input.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/console.h"
#include "console/terminal.h"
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
  s.terminal.device.utf8 = true;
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
  s.terminal.device.utf8 = true;
  drawHeader(s.console);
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

}  // namespace
}  // namespace pw
