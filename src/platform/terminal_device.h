// The terminal or console the program runs in, as the system gives it: raw key input,
// output bytes, its size, and the settings put back on every way out (signals included).
//
// While a device is open, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE put the
// terminal's settings back and end the program at once with status 128 + the signal
// (130 for Ctrl-C). On Windows the console's control events do the same: Ctrl-C and
// Ctrl-Break end it with 130, closing the window with 129, logging off or shutting
// down with 143. Only one device can be open at a time.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_handle.h"
#include "platform/result.h"

namespace pw {

struct TerminalDeviceState;  // the system's saved settings, in the implementation

struct TerminalDevice {
  NativeHandle input = kNoHandle;
  NativeHandle output = kNoHandle;
  bool isOpen = false;
  bool inputIsTerminal = false;
  bool outputIsTerminal = false;  // false: the output is a file or pipe
  bool outputFailed = false;      // a write failed: the output is gone, nothing more is sent
  bool inputEnded = false;        // the input ended or hung up: no key can come any more
  // A Windows console: its output is written as cells (writeDeviceCells), not as control
  // sequences, and its input gives keys already in the PC form (one byte, or 0x00 and
  // the scan code) instead of a terminal's bytes. Both false on POSIX.
  bool outputTakesCells = false;
  bool inputGivesKeys = false;
  std::unique_ptr<TerminalDeviceState> state;

  TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  ~TerminalDevice();  // closes the device
};

// The handles of this process's standard input and output.
NativeHandle standardInput();
NativeHandle standardOutput();

// Sets the program's character type from the environment's locale and tells whether
// its character set is UTF-8.
bool useEnvironmentLocale();

// Opens `device` on `input` and `output`: puts an input terminal in raw mode (keys one
// by one, unechoed, Enter as CR; Ctrl-C still a signal), turns an output terminal's
// autowrap off and installs the signal handlers. Fails, naming "the terminal", when
// the input terminal's settings cannot be read or changed, or when another device is
// open; then nothing has changed.
Result<void> openDevice(TerminalDevice& device, NativeHandle input, NativeHandle output);

// Puts the terminal back as it was (attributes reset, autowrap on, cursor shown, the
// saved settings and signal handlers restored). Safe to call twice.
void closeDevice(TerminalDevice& device);

struct TerminalSize {
  int columns = 0;  // 0: unknown (not a terminal)
  int lines = 0;
};

// The output terminal's size now.
TerminalSize deviceSize(const TerminalDevice& device);

// Writes all of `bytes`; a failure sets `outputFailed`, after which nothing is sent.
void writeDevice(TerminalDevice& device, std::string_view bytes);

// One character cell of a console written as cells: a glyph (the glyphs of code page
// 437 are all in Unicode's first plane) and palette colours 0-15.
struct DeviceCell {
  char16_t glyph = u' ';
  unsigned char fg = 7;
  unsigned char bg = 0;
};

// For `outputTakesCells`: shows `cells`, rows of `columns` cells, at the top left of the
// console's window, blanks the rest of the window, and puts the cursor at `cursorRow`,
// `cursorColumn` (0-based). Rows or columns past the window are cut.
void writeDeviceCells(TerminalDevice& device, const std::vector<DeviceCell>& cells, int columns,
                      int cursorRow, int cursorColumn);

// For `outputTakesCells`: rings the console's bell.
void ringDeviceBell(TerminalDevice& device);

enum class DeviceWait {
  kBytes,        // bytes were added
  kTimedOut,     // nothing came in the time given
  kInterrupted,  // a signal (a resize) ended the wait early: redraw and wait again
  kEnded,        // the input ended or hung up (`inputEnded` is set)
};

// Waits up to `timeoutMs` (-1: without limit) for input and appends what one read
// gives to `bytes`: for `inputGivesKeys`, whole keys in the PC form.
DeviceWait readDevice(TerminalDevice& device, std::string& bytes, int timeoutMs);

// True when input has arrived that nobody has read yet.
bool inputPending(TerminalDevice& device);

// Waits up to `timeoutMs` for input to arrive, without reading it: kBytes when there is
// some to read (or the input has ended, which a read would tell).
DeviceWait waitForInput(TerminalDevice& device, int timeoutMs);

// Sleeps `milliseconds`; kInterrupted when a signal (a resize) ended it early.
DeviceWait sleepDevice(TerminalDevice& device, int milliseconds);

}  // namespace pw
