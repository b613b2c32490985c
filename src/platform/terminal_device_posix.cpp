// POSIX terminal device: raw mode with termios, poll and read for keys, the size from
// TIOCGWINSZ, and signal handlers that give the terminal back before the program ends.
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstring>

#include "platform/terminal_device.h"

namespace pw {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFatalSignalCount = 5;
constexpr std::array<int, kFatalSignalCount> kFatalSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT,
                                                              SIGPIPE};
constexpr int kSignalExitBase = 128;
constexpr std::size_t kReadChunk = 4096;

constexpr std::string_view kAutowrapOff = "\x1b[?7l";
// Attributes reset, autowrap on, cursor shown.
constexpr std::string_view kRestoreSequence = "\x1b[0m\x1b[?7h\x1b[?25h";

int fdOf(NativeHandle handle) {
  return static_cast<int>(handle);
}

// What a signal handler needs to put the terminal back before the program ends. A
// handler can reach only static data, so this is the one piece of process-wide state:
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
  _exit(kSignalExitBase + signalNumber);
}

// A resize only needs to interrupt a wait, which then redraws.
void onResize(int) {}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

bool sameCodeset(const char* codeset, std::string_view name) {
  std::string_view given = codeset;
  if (given.size() != name.size()) return false;
  for (std::size_t i = 0; i < given.size(); ++i) {
    char c = given[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != name[i]) return false;
  }
  return true;
}

Error terminalError(std::string_view what) {
  return Error{"the terminal", std::string(what) + ": " + std::strerror(errno)};
}

}  // namespace

struct TerminalDeviceState {
  bool rawMode = false;  // `savedSettings` must be put back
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
  if (outputIsTerminal) {
    struct sigaction resize {};
    sigemptyset(&resize.sa_mask);
    resize.sa_handler = onResize;  // no SA_RESTART: the wait must be interrupted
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

bool useEnvironmentLocale() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (sameCodeset(codeset, "UTF-8") || sameCodeset(codeset, "UTF8"));
}

Result<void> openDevice(TerminalDevice& device, NativeHandle input, NativeHandle output) {
  if (device.isOpen) closeDevice(device);
  if (signalRestore.armed != 0) {
    return Error{"the terminal", "it is already in use by this program"};
  }
  const int inFd = fdOf(input);
  const int outFd = fdOf(output);
  TerminalDeviceState& state = *device.state;
  device.input = input;
  device.output = output;
  device.inputIsTerminal = isatty(inFd) == 1;
  device.outputIsTerminal = isatty(outFd) == 1;
  device.inputEnded = false;
  device.outputFailed = false;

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
  signalRestore.outputIsTerminal = device.outputIsTerminal;
  signalRestore.settings = state.savedSettings;
  signalRestore.armed = 1;
  installSignals(state, device.outputIsTerminal);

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
  if (device.outputIsTerminal) writeDevice(device, kAutowrapOff);
  return {};
}

void closeDevice(TerminalDevice& device) {
  if (!device.isOpen) return;
  TerminalDeviceState& state = *device.state;
  if (device.outputIsTerminal) writeDevice(device, kRestoreSequence);
  if (state.rawMode) tcsetattr(fdOf(device.input), TCSANOW, &state.savedSettings);
  state.rawMode = false;
  restoreSignals(state);
  signalRestore.armed = 0;
  device.isOpen = false;
}

TerminalSize deviceSize(const TerminalDevice& device) {
  winsize size{};
  if (!device.outputIsTerminal || ioctl(fdOf(device.output), TIOCGWINSZ, &size) != 0) return {};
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

DeviceWait readDevice(TerminalDevice& device, std::string& bytes, int timeoutMs) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (device.inputEnded) return DeviceWait::kEnded;
    pollfd in{fdOf(device.input), POLLIN, 0};
    const int ready = poll(&in, 1, timeoutMs < 0 ? -1 : millisecondsUntil(deadline));
    if (ready < 0) {
      if (errno == EINTR) return DeviceWait::kInterrupted;
      device.inputEnded = true;
      return DeviceWait::kEnded;
    }
    if (ready == 0) return DeviceWait::kTimedOut;
    if ((in.revents & POLLNVAL) != 0) {
      device.inputEnded = true;
      return DeviceWait::kEnded;
    }
    char buffer[kReadChunk];
    const ssize_t got = read(fdOf(device.input), buffer, sizeof buffer);
    if (got > 0) {
      bytes.append(buffer, static_cast<std::size_t>(got));
      return DeviceWait::kBytes;
    }
    // A hangup that still has bytes to give shows POLLIN too, so an end is only taken
    // from read: 0 at the end of a pipe or file, EIO from a terminal that hung up.
    const bool retry = got < 0 && (errno == EINTR || ((errno == EAGAIN || errno == EWOULDBLOCK) &&
                                                      (in.revents & POLLHUP) == 0));
    if (!retry) {
      device.inputEnded = true;
      return DeviceWait::kEnded;
    }
  }
}

// A terminal takes control sequences; it has no cells to write.
void writeDeviceCells(TerminalDevice&, const std::vector<DeviceCell>&, int, int, int) {}

void ringDeviceBell(TerminalDevice& device) {
  writeDevice(device, "\a");
}

bool inputPending(TerminalDevice& device) {
  if (device.inputEnded) return false;
  pollfd in{fdOf(device.input), POLLIN, 0};
  return poll(&in, 1, 0) > 0 && (in.revents & POLLIN) != 0;
}

DeviceWait waitForInput(TerminalDevice& device, int timeoutMs) {
  if (device.inputEnded) return DeviceWait::kEnded;
  pollfd in{fdOf(device.input), POLLIN, 0};
  const int ready = poll(&in, 1, timeoutMs);
  if (ready < 0) return errno == EINTR ? DeviceWait::kInterrupted : DeviceWait::kEnded;
  return ready == 0 ? DeviceWait::kTimedOut : DeviceWait::kBytes;
}

DeviceWait sleepDevice(TerminalDevice&, int milliseconds) {
  if (milliseconds <= 0) return DeviceWait::kTimedOut;
  if (poll(nullptr, 0, milliseconds) < 0 && errno == EINTR) return DeviceWait::kInterrupted;
  return DeviceWait::kTimedOut;
}

}  // namespace pw
