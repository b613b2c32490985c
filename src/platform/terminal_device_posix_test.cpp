// The POSIX terminal device on a pseudo-terminal: raw mode while open, the settings
// put back after, and every fatal signal putting them back before the program ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal_device.h"
#include "platform/test_support.h"

namespace pw {
namespace {

int fdOf(NativeHandle handle) {
  return static_cast<int>(handle);
}

// Compares the flag words and control characters one by one, because a memcmp over whole structs
// could also see padding. Line speeds are not compared.
bool sameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(TerminalDeviceTest, RawModeWhileOpenAndSettingsPutBackAfter) {
  Pty pty;
  ASSERT_NE(pty.slave, kNoHandle);
  termios before{};
  ASSERT_EQ(tcgetattr(fdOf(pty.slave), &before), 0);
  {
    TerminalDevice device;
    ASSERT_TRUE(openDevice(device, pty.slave, pty.slave));
    EXPECT_TRUE(device.inputIsTerminal);
    EXPECT_TRUE(device.outputIsTerminal());
    EXPECT_EQ(deviceSize(device).columns, 80);
    EXPECT_EQ(deviceSize(device).lines, 25);
    termios raw{};
    ASSERT_EQ(tcgetattr(fdOf(pty.slave), &raw), 0);
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u) << "Enter stays CR";
    EXPECT_NE(raw.c_lflag & ISIG, 0u) << "Ctrl-C still raises SIGINT";
    // The text readUntil returns is searched again, so output that stops short of the sequence
    // fails here.
    EXPECT_NE(pty.readUntil("\x1b[?7l").find("\x1b[?7l"), std::string::npos) << "autowrap off";
    // Closing inside the block lets the settings be checked while the object still exists; its
    // destructor then meets a device already closed.
    closeDevice(device);
    termios after{};
    ASSERT_EQ(tcgetattr(fdOf(pty.slave), &after), 0);
    EXPECT_TRUE(sameSettings(before, after));
    // The read waits for the last two sequences, but the match also needs the attribute reset
    // directly before them: colours, then autowrap, then the cursor.
    EXPECT_NE(pty.readUntil("\x1b[?7h\x1b[?25h").find("\x1b[0m\x1b[?7h\x1b[?25h"),
              std::string::npos);
  }  // the destructor after closeDevice changes nothing more
  termios end{};
  ASSERT_EQ(tcgetattr(fdOf(pty.slave), &end), 0);
  EXPECT_TRUE(sameSettings(before, end));
}

// Each case forks a child that opens the device and raises the signal, while the parent judges the
// exit status and the terminal left behind. The expected status is 128 plus the signal number:
// SIGINT is 2, so 130; SIGTERM is 15, so 143.
TEST(TerminalDeviceTest, SignalsPutTheSettingsBackAndEndTheProgram) {
  const struct {
    int signal;
    int status;
  } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}, {SIGQUIT, 131}, {SIGPIPE, 141}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.signal));
    Pty pty;
    ASSERT_NE(pty.slave, kNoHandle);
    termios before{};
    ASSERT_EQ(tcgetattr(fdOf(pty.slave), &before), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A forked child inherits ignored signals, so a test runner that ignores SIGHUP, say, would
      // otherwise change the case.
      std::signal(c.signal, SIG_DFL);
      TerminalDevice device;
      // _exit skips the exit handlers and stdio buffers copied from the parent. Statuses 2 and 3
      // match no expected one, so they tell a failed open from a signal that did not end the
      // child.
      if (!openDevice(device, pty.slave, pty.slave)) _exit(2);
      raise(c.signal);
      _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by the signal itself fails here: the program has to exit with the status, not
    // die of the default action.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    termios after{};
    // Settings belong to the terminal, not to a process, so the parent's descriptor shows what the
    // child left.
    ASSERT_EQ(tcgetattr(fdOf(pty.slave), &after), 0);
    EXPECT_TRUE(sameSettings(before, after));
    EXPECT_NE(pty.readUntil("\x1b[?25h").find("\x1b[?7h\x1b[?25h"), std::string::npos);
  }
}

TEST(TerminalDeviceTest, HangupEndsTheInputOnceItsKeysAreTaken) {
  Pty pty;
  TerminalDevice device;
  ASSERT_TRUE(openDevice(device, pty.slave, pty.slave));
  // 'k' is a whole key, while ESC [ may be the start of a longer sequence.
  ASSERT_TRUE(pty.type("k\x1b["));
  std::vector<KeyEvent> keys;
  EXPECT_EQ(readKeys(device, keys, 1000), DeviceWait::kInput);
  pty.closeMaster();
  // Reads until something other than input comes back; the keys gather in the same vector, behind
  // those of the first read.
  while (readKeys(device, keys, 1000) == DeviceWait::kInput) {
  }
  EXPECT_TRUE(device.inputEnded);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{characterKey('k'), characterKey(kEscapeCharacter),
                                         characterKey('[')}))
      << "the begun sequence is taken as typed at the end";
  EXPECT_EQ(readKeys(device, keys, 1000), DeviceWait::kEnded);
}

TEST(TerminalDeviceTest, WaitingForInputLeavesItToBeRead) {
  Pty pty;
  TerminalDevice device;
  ASSERT_TRUE(openDevice(device, pty.slave, pty.slave));
  EXPECT_EQ(waitForInput(device, 0), DeviceWait::kTimedOut);
  ASSERT_TRUE(pty.type("x"));
  EXPECT_EQ(waitForInput(device, 5000), DeviceWait::kInput);
  EXPECT_EQ(waitForInput(device, 0), DeviceWait::kInput) << "waiting takes nothing";
  std::vector<KeyEvent> keys;
  EXPECT_EQ(readKeys(device, keys, 1000), DeviceWait::kInput);
  EXPECT_EQ(keys, std::vector<KeyEvent>{characterKey('x')});
}

// A resize signalled before a wait starts must still end it: the signal's news waits
// in the device until a wait sees it, once.
TEST(TerminalDeviceTest, AResizeJustBeforeAWaitEndsIt) {
  const struct {
    const char* name;
    // Lambdas without captures convert to this plain pointer, which gives the three calls one
    // signature.
    DeviceWait (*wait)(TerminalDevice&, int);
  } waits[] = {
      {"readKeys",
       [](TerminalDevice& device, int ms) {
         std::vector<KeyEvent> keys;
         return readKeys(device, keys, ms);
       }},
      {"waitForInput", [](TerminalDevice& device, int ms) { return waitForInput(device, ms); }},
      {"sleepDevice", [](TerminalDevice& device, int ms) { return sleepDevice(device, ms); }},
  };
  for (const auto& w : waits) {
    SCOPED_TRACE(w.name);
    Pty pty;
    TerminalDevice device;
    ASSERT_TRUE(openDevice(device, pty.slave, pty.slave));
    // raise returns only after the handler has run, so the signal is over before the wait begins.
    // Were it forgotten, the wait would time out instead.
    ASSERT_EQ(raise(SIGWINCH), 0);
    EXPECT_EQ(w.wait(device, 3000), DeviceWait::kInterrupted);
    EXPECT_EQ(w.wait(device, 0), DeviceWait::kTimedOut) << "one resize ends one wait";
  }
}

}  // namespace
}  // namespace pw
