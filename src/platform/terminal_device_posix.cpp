// POSIX terminal device: raw mode with termios, poll and read for keys, frames as
// control sequences, the size from TIOCGWINSZ, resizes through a pipe that the signal
// handler writes, and signal handlers that give the terminal back before the program ends.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>

#include "codec/ascii_text.h"
#include "codec/frame_render.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/terminal_device.h"
#include "platform/terminal_device_keys.h"

namespace pw {

namespace {

constexpr std::size_t kFatalSignalCount = 5;
constexpr std::array<int, kFatalSignalCount> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                                              SIGPIPE};
constexpr int kSignalExitBase = 128;
constexpr std::size_t kReadChunk = 4096;

constexpr std::string_view kAutowrapOff = "\x1b[?7l";
// Attributes reset, autowrap on, cursor shown.
constexpr std::string_view kRestoreSequence = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr std::string_view kClearForNotice = "\x1b[0m\x1b[H\x1b[2J";
constexpr char kBell = '\a';
constexpr std::string_view kLineEnd = "\r\n";

int fdOf(NativeHandle handle) {
  return static_cast<int>(handle);
}

// What a signal handler needs to put the terminal back before the program ends. A
// handler can reach only static data, so this is the terminal's one process-wide state:
// filled by openDevice, emptied by closeDevice, read only by onFatalSignal.
struct SignalRestore {
  volatile std::sig_atomic_t armed = 0;
  int inFd = -1;
  int outFd = -1;
  bool rawMode = false;
  bool outputIsTerminal = false;
  termios settings{};
};
SignalRestore signalRestore;

// Only async-signal-safe calls here.
void onFatalSignal(int signalNumber) {
  if (signalRestore.armed != 0) {
    if (signalRestore.rawMode) tcsetattr(signalRestore.inFd, TCSANOW, &signalRestore.settings);
    if (signalRestore.outputIsTerminal) {
      static constexpr char kSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h\r\n";
      if (write(signalRestore.outFd, kSequence, sizeof kSequence - 1) < 0) {
        // Nothing more can be done on the way out.
      }
    }
  }
  removeTemporaryFileOnSignal();  // a replacement's temporary file must not outlive us
  _exit(kSignalExitBase + signalNumber);
}

// The pipe a resize is told through: the handler writes a byte, every wait watches the
// read end. A signal that comes before a wait begins is thus still seen by it, where
// the interruption of a call it did not reach yet would be lost. Made by openDevice,
// closed by closeDevice; the one other piece of process-wide state.
struct ResizePipe {
  int readFd = -1;
  volatile std::sig_atomic_t writeFd = -1;
};
ResizePipe resizePipe;

void onResize(int) {
  const int saved = errno;
  const int fd = resizePipe.writeFd;
  if (fd >= 0) {
    const char byte = 0;
    if (write(fd, &byte, 1) < 0) {
      // The pipe is full: a resize is already waiting to be seen.
    }
  }
  errno = saved;
}

bool openResizePipe() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  for (const int fd : fds) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  resizePipe.readFd = fds[0];
  resizePipe.writeFd = fds[1];
  return true;
}

void closeResizePipe() {
  const int writeFd = resizePipe.writeFd;
  resizePipe.writeFd = -1;
  if (writeFd >= 0) close(writeFd);
  if (resizePipe.readFd >= 0) close(resizePipe.readFd);
  resizePipe.readFd = -1;
}

// True when a resize has been signalled since the last call; takes the news of it.
bool takeResize() {
  if (resizePipe.readFd < 0) return false;
  bool resized = false;
  char buffer[64];
  while (read(resizePipe.readFd, buffer, sizeof buffer) > 0) resized = true;
  return resized;
}

// Waits up to `timeoutMs` (-1: without limit) for `fd` (none when negative) to have
// input, or a resize. `revents` gets what `fd` showed.
DeviceWait waitOn(int fd, int timeoutMs, short& revents) {
  const Deadline deadline = deadlineIn(timeoutMs);
  for (;;) {
    if (takeResize()) return DeviceWait::kInterrupted;
    pollfd fds[2] = {{resizePipe.readFd, POLLIN, 0}, {fd, POLLIN, 0}};
    const int ready = poll(fds, 2, millisecondsUntil(deadline));
    if (ready < 0 && errno == EINTR) continue;  // a signal: the pipe tells if it was a resize
    if (ready < 0) return DeviceWait::kEnded;
    revents = fds[1].revents;
    if ((fds[0].revents & POLLIN) != 0 && takeResize()) return DeviceWait::kInterrupted;
    if (ready == 0) return DeviceWait::kTimedOut;
    if (revents != 0) return DeviceWait::kInput;
  }
}

bool sameCodeset(const char* codeset, std::string_view name) {
  return equalIgnoringAsciiCase(codeset, name);
}

// Sets the program's character type from the environment's locale and tells whether
// its character set is UTF-8.
bool useEnvironmentLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (sameCodeset(codeset, "UTF-8") || sameCodeset(codeset, "UTF8"));
}

Error terminalError(std::string_view what) {
  return Error{"the terminal", std::string(what) + ": " + std::strerror(errno)};
}

}  // namespace

struct TerminalDeviceState {
  std::string pendingBytes;  // the start of a key sequence, read but not yet decoded
  bool rawMode = false;      // `savedSettings` must be put back
  termios savedSettings{};
  // Signal dispositions from before opening, put back when closing.
  std::array<struct sigaction, kFatalSignalCount> savedActions{};
  std::array<bool, kFatalSignalCount> actionReplaced{};
  struct sigaction savedResizeAction {};
  bool resizeActionReplaced = false;
};

namespace {

void restoreSignals(TerminalDeviceState& state) {
  for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
    if (state.actionReplaced[i]) sigaction(kFatalSignals[i], &state.savedActions[i], nullptr);
    state.actionReplaced[i] = false;
  }
  if (state.resizeActionReplaced) sigaction(SIGWINCH, &state.savedResizeAction, nullptr);
  state.resizeActionReplaced = false;
  closeResizePipe();
}

void installSignals(TerminalDeviceState& state, bool outputIsTerminal) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = onFatalSignal;
  for (std::size_t i = 0; i < kFatalSignalCount; ++i) {
    struct sigaction old {};
    sigaction(kFatalSignals[i], nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: keep it so
    if (sigaction(kFatalSignals[i], &action, &state.savedActions[i]) == 0) {
      state.actionReplaced[i] = true;
    }
  }
  if (outputIsTerminal && openResizePipe()) {
    struct sigaction resize {};
    sigemptyset(&resize.sa_mask);
    resize.sa_handler = onResize;
    resize.sa_flags = SA_RESTART;  // the pipe wakes the waits; other calls just go on
    state.resizeActionReplaced = sigaction(SIGWINCH, &resize, &state.savedResizeAction) == 0;
  }
}

}  // namespace

TerminalDevice::TerminalDevice() : state(std::make_unique<TerminalDeviceState>()) {}

TerminalDevice::~TerminalDevice() {
  closeDevice(*this);
}

NativeHandle standardInput() {
  return STDIN_FILENO;
}
NativeHandle standardOutput() {
  return STDOUT_FILENO;
}

Result<void> openDevice(TerminalDevice& device, NativeHandle input, NativeHandle output) {
  if (device.isOpen) closeDevice(device);
  if (signalRestore.armed != 0) {
    return Error{"the terminal", "it is already in use by this program"};
  }
  const int inFd = fdOf(input);
  const int outFd = fdOf(output);
  TerminalDeviceState& state = *device.state;
  device.startOpening(input, output);
  device.inputIsTerminal = isatty(inFd) == 1;
  device.terminalOutput_ = isatty(outFd) == 1;
  device.utf8 = useEnvironmentLocale();
  state.pendingBytes.clear();

  termios raw{};
  if (device.inputIsTerminal) {
    if (tcgetattr(inFd, &state.savedSettings) != 0) {
      return terminalError("its settings could not be read");
    }
    raw = state.savedSettings;
    // Keys one by one, unechoed and untranslated (Enter stays CR); ISIG stays, so
    // Ctrl-C still raises SIGINT. Ctrl-Z would stop the program with the terminal
    // raw, so it is a key here, as it was on DOS.
    raw.c_iflag &=
        ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  }

  signalRestore.inFd = inFd;
  signalRestore.outFd = outFd;
  signalRestore.rawMode = device.inputIsTerminal;
  signalRestore.outputIsTerminal = device.outputIsTerminal();
  signalRestore.settings = state.savedSettings;
  signalRestore.armed = 1;
  installSignals(state, device.outputIsTerminal());

  if (device.inputIsTerminal) {
    if (tcsetattr(inFd, TCSANOW, &raw) != 0) {
      Error error = terminalError("it could not be put in raw mode");
      restoreSignals(state);
      signalRestore.armed = 0;
      return error;
    }
    state.rawMode = true;
  }
  device.isOpen = true;
  if (device.outputIsTerminal()) writeDevice(device, kAutowrapOff);
  return {};
}

void closeDevice(TerminalDevice& device) {
  if (!device.isOpen) return;
  TerminalDeviceState& state = *device.state;
  if (device.terminalOutput_) writeDevice(device, kRestoreSequence);
  if (state.rawMode) tcsetattr(fdOf(device.input), TCSANOW, &state.savedSettings);
  state.rawMode = false;
  restoreSignals(state);
  signalRestore.armed = 0;
  device.isOpen = false;
}

TerminalSize deviceSize(const TerminalDevice& device) {
  winsize size{};
  if (!device.outputIsTerminal() || ioctl(fdOf(device.output), TIOCGWINSZ, &size) != 0) return {};
  return TerminalSize{size.ws_col, size.ws_row};
}

void writeDevice(TerminalDevice& device, std::string_view data) {
  while (!data.empty() && !device.outputFailed) {
    const ssize_t n = write(fdOf(device.output), data.data(), data.size());
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd out{fdOf(device.output), POLLOUT, 0};
      if (poll(&out, 1, -1) < 0 && errno != EINTR) device.outputFailed = true;
    } else {
      device.outputFailed = true;
    }
  }
}

void presentFrame(TerminalDevice& device, const Frame& frame, bool bell) {
  std::string out;
  if (bell) out.push_back(kBell);
  out += device.shownValid_ ? renderChanges(device.shown_, frame, device.utf8)
                            : renderFull(frame, device.utf8);
  writeDevice(device, out);
  device.shown_ = frame;
  device.shownValid_ = true;
}

void presentNotice(TerminalDevice& device, std::string_view text, bool bell) {
  std::string out;
  if (bell) out.push_back(kBell);
  out += kClearForNotice;
  out += text;
  writeDevice(device, out);
  device.shownValid_ = false;
}

void leaveCursorBelowText(TerminalDevice& device) {
  if (!device.shownValid_) return;
  const int below = rowsWithText(device.shown_);
  const int rows = device.shown_.rowCount;
  if (below < rows) {
    writeDevice(device, "\x1b[" + std::to_string(below + 1) + ";1H");
  } else {
    // The last row holds text: a line end on it scrolls up an empty line.
    writeDevice(device, "\x1b[" + std::to_string(rows) + ";1H" + std::string(kLineEnd));
  }
}

void presentLines(TerminalDevice& device, const std::vector<ScreenRow>& lines) {
  writeDevice(device, renderLines(lines, device.utf8));
  device.shownValid_ = false;
}

DeviceWait readDeviceBytes(TerminalDevice& device, std::string& bytes, int timeoutMs) {
  const Deadline deadline = deadlineIn(timeoutMs);
  for (;;) {
    if (device.inputEnded) return DeviceWait::kEnded;
    short revents = 0;
    const DeviceWait wait = waitOn(fdOf(device.input), millisecondsUntil(deadline), revents);
    if (wait == DeviceWait::kEnded) device.inputEnded = true;
    if (wait != DeviceWait::kInput) return wait;
    if ((revents & POLLNVAL) != 0) {
      device.inputEnded = true;
      return DeviceWait::kEnded;
    }
    char buffer[kReadChunk];
    const ssize_t got = read(fdOf(device.input), buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
      return DeviceWait::kInput;
    }
    // A hangup that still has bytes to give shows POLLIN too, so an end is only taken
    // from read: 0 at the end of a pipe or file, EIO from a terminal that hung up.
    const bool retry =
        got < 0 &&
        (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) && (revents & POLLHUP) == 0));
    if (!retry) {
      device.inputEnded = true;
      return DeviceWait::kEnded;
    }
  }
}

DeviceWait readKeys(TerminalDevice& device, std::vector<KeyEvent>& keys, int timeoutMs) {
  return readByteKeys(device, device.state->pendingBytes, keys, timeoutMs);
}

DeviceWait waitForInput(TerminalDevice& device, int timeoutMs) {
  if (device.inputEnded) return DeviceWait::kEnded;
  short revents = 0;
  return waitOn(fdOf(device.input), timeoutMs, revents);
}

DeviceWait sleepDevice(TerminalDevice&, int milliseconds) {
  if (milliseconds <= 0) return DeviceWait::kTimedOut;
  short revents = 0;
  return waitOn(-1, milliseconds, revents);
}

}  // namespace pw
