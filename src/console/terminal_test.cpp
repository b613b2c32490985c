// The terminal front end on a pseudo-terminal and on pipes: raw mode set and put back,
// keys read, frames and notices written, the end of input, and the plain text log.
#include "console/terminal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "console/console.h"

namespace pw {
namespace {

using namespace std::chrono_literals;

bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A pseudo-terminal: the program side (`slave`) and the side a terminal emulator would
// hold (`master`), 80 x 25 unless resized.
struct Pty {
  int master = -1;
  int slave = -1;

  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    const char* name = ptsname(master);
    if (name != nullptr) slave = open(name, O_RDWR | O_NOCTTY);
    resize(80, 25);
  }
  ~Pty() {
    if (slave >= 0) close(slave);
    closeMaster();
  }
  void closeMaster() {
    if (master >= 0) close(master);
    master = -1;
  }
  void resize(int columns, int lines) const {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(lines);
    ioctl(master, TIOCSWINSZ, &size);
  }
  void type(std::string_view bytes) const {
    ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything the program has written, read until `wanted` has come (or a deadline).
  std::string readUntil(std::string_view wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (received.find(wanted) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      pollfd in{master, POLLIN, 0};
      if (poll(&in, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
  }
  std::string received;
};

// A console whose terminal is the program side of a fresh pseudo-terminal of the
// given size; `openError` says whether the terminal could be opened.
struct PtyConsole {
  Pty pty;
  Terminal terminal;
  Console console;
  std::optional<FsError> openError;

  explicit PtyConsole(int columns = 80, int lines = 25) {
    pty.resize(columns, lines);
    openError = openTerminal(terminal, pty.slave, pty.slave);
    console.terminal = &terminal;
  }
};

TEST(TerminalTest, RawModeWhileOpenAndSettingsPutBackAfter) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  {
    Terminal terminal;
    ASSERT_EQ(openTerminal(terminal, pty.slave, pty.slave), std::nullopt);
    EXPECT_TRUE(terminal.inputIsTerminal);
    EXPECT_TRUE(terminal.outputIsTerminal);
    termios raw{};
    ASSERT_EQ(tcgetattr(pty.slave, &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u) << "Enter stays CR";
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C still raises SIGINT";
    EXPECT_NE(pty.readUntil("\x1b[?7l").find("\x1b[?7l"), std::string::npos) << "autowrap off";
    closeTerminal(terminal);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(sameSettings(before, after));
    EXPECT_NE(pty.readUntil("\x1b[?7h\x1b[?25h").find("\x1b[0m\x1b[?7h\x1b[?25h"),
              std::string::npos);
  }  // the destructor after closeTerminal changes nothing more
  termios end{};
  ASSERT_EQ(tcgetattr(pty.slave, &end), 0);
  EXPECT_TRUE(sameSettings(before, end));
}

TEST(TerminalTest, SignalsPutTheSettingsBackAndEndTheProgram) {
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    Pty pty;
    ASSERT_GE(pty.slave, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(c.signal, SIG_DFL);
      Terminal terminal;
      if (openTerminal(terminal, pty.slave, pty.slave)) _exit(2);
      raise(c.signal);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
    EXPECT_TRUE(sameSettings(before, after));
    EXPECT_NE(pty.readUntil("\x1b[?25h").find("\x1b[?7h\x1b[?25h"), std::string::npos);
  }
}

TEST(TerminalTest, KeysFromTheTerminal) {
  PtyConsole s;
  ASSERT_EQ(s.openError, std::nullopt);
  s.terminal.utf8 = true;
  EXPECT_EQ(pollKey(s.console), "") << "nothing typed yet";
  s.pty.type("5\r\x1b[A\x1bOP\x1b[[E\x1b[24~\xe2\x94\x80");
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
  s.pty.type("\x1b");
  EXPECT_EQ(waitKey(s.console), "\x1b") << "a lone Escape, after the escape wait";
  s.pty.type("q");
  EXPECT_EQ(waitKey(s.console), "q");
}

TEST(TerminalTest, HangupEndsTheInput) {
  PtyConsole s;
  ASSERT_EQ(s.openError, std::nullopt);
  s.pty.type("k");
  EXPECT_EQ(waitKey(s.console), "k");
  s.pty.closeMaster();
  EXPECT_EQ(waitKey(s.console), std::nullopt);
  EXPECT_EQ(waitKey(s.console), std::nullopt) << "and stays ended";
  EXPECT_EQ(pollKey(s.console), "");
}

TEST(TerminalTest, FramesSendTheWholeScreenThenOnlyChanges) {
  PtyConsole s;
  ASSERT_EQ(s.openError, std::nullopt);
  s.terminal.utf8 = true;
  int confirmed = 1;
  drawHeader(s.console, confirmed);
  printText(s.console, "Your Choice (1 - 7): ");
  beep(s.console);
  flushConsole(s.console);
  std::string out = s.pty.readUntil("\x1b[3;22H\x1b[?25h");
  EXPECT_NE(out.find("\x1b[2J\x1b[1;1H\x1b[30;47mSF Panelwright v1.0"), std::string::npos);
  EXPECT_NE(out.find("\x1b[3;1H\x1b[37;40mYour Choice (1 - 7): "), std::string::npos);
  EXPECT_NE(out.find('\a'), std::string::npos) << "the bell";
  EXPECT_EQ(out.find("\x1b[?1049"), std::string::npos) << "no alternate screen";

  s.pty.received.clear();
  printLine(s.console, "\x1b");
  flushConsole(s.console);
  out = s.pty.readUntil("\x1b[4;1H\x1b[?25h");
  EXPECT_EQ(out, "\x1b[?25l\x1b[3;22H\x1b[37;40m\u2190\x1b[4;1H\x1b[?25h");
}

TEST(TerminalTest, SmallTerminalGetsANoticeUntilLargeEnough) {
  PtyConsole s(60, 20);
  ASSERT_EQ(s.openError, std::nullopt);
  printLine(s.console, "Please Choose:");
  flushConsole(s.console);
  std::string out = s.pty.readUntil("60 x 20.");
  EXPECT_NE(out.find("\x1b[2JPanelwright needs 80 x 25; this terminal is 60 x 20."),
            std::string::npos);
  EXPECT_EQ(out.find("Please Choose:"), std::string::npos);
  s.pty.resize(80, 25);
  flushConsole(s.console);
  out = s.pty.readUntil("Please Choose:");
  EXPECT_NE(out.find("\x1b[2J\x1b[1;1H\x1b[37;40mPlease Choose:"), std::string::npos);
}

TEST(TerminalTest, PauseDiscardsTypedAheadAndEndsOnAKey) {
  PtyConsole s;
  ASSERT_EQ(s.openError, std::nullopt);
  s.console.pendingKeys.push_back("a");
  s.pty.type("bc");
  std::this_thread::sleep_for(50ms);  // let the typed keys reach the program's side
  std::thread typist([&s] {
    std::this_thread::sleep_for(300ms);
    s.pty.type("d");
  });
  const auto start = std::chrono::steady_clock::now();
  pause(s.console, 60);
  typist.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "the key ended the pause";
  EXPECT_EQ(pollKey(s.console), "d") << "the key that ended it stays pending";
  EXPECT_EQ(pollKey(s.console), "");
}

// Both ends of a pipe, closed when done.
struct Pipe {
  int readEnd = -1;
  int writeEnd = -1;
  Pipe() {
    int fds[2];
    if (pipe(fds) == 0) readEnd = fds[0], writeEnd = fds[1];
  }
  ~Pipe() {
    closeWrite();
    if (readEnd >= 0) close(readEnd);
  }
  void closeWrite() {
    if (writeEnd >= 0) close(writeEnd);
    writeEnd = -1;
  }
  std::string readAll() {
    closeWrite();
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(readEnd, buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
  }
};

TEST(TerminalTest, PipesGiveKeysAndAPlainTextLog) {
  Pipe input;
  Pipe output;
  ASSERT_EQ(write(input.writeEnd, "5y", 2), 2);
  input.closeWrite();
  {
    Terminal terminal;
    ASSERT_EQ(openTerminal(terminal, input.readEnd, output.writeEnd), std::nullopt);
    EXPECT_FALSE(terminal.inputIsTerminal);
    EXPECT_FALSE(terminal.outputIsTerminal);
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
