// The terminal or console the program runs in, the same on every host: frames of cells
// shown (a terminal gets control sequences, a Windows console the cells themselves),
// keys in the PC's form, output bytes, its size, resizes that end a wait, and the
// settings put back on every way out (signals included).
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

#include "codec/cells.h"
#include "codec/key_event.h"
#include "platform/native_handle.h"
#include "platform/result.h"

namespace pw {

struct TerminalDeviceState;  // the system's saved settings, in the implementation

struct TerminalDevice {
  NativeHandle input = kNoHandle;
  NativeHandle output = kNoHandle;
  bool isOpen = false;
  bool inputIsTerminal = false;
  bool outputFailed = false;  // a write failed: the output is gone, nothing more is sent
  bool inputEnded = false;    // the input ended or hung up: no key can come any more
  // The environment's character set is UTF-8: glyphs are sent and typed characters read
  // in it. Otherwise glyphs go out as ASCII stand-ins and every byte typed is a key.
  bool utf8 = false;
  std::unique_ptr<TerminalDeviceState> state;

  TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;
  ~TerminalDevice();  // closes the device

  // True when frames are drawn on the output: it is a terminal (a console), and
  // showAsLog was not called since it was opened. False for a file or pipe.
  bool outputIsTerminal() const { return terminalOutput_ && !asLog_; }
  // From now until the device is opened again the output is written as a log, even to a
  // terminal; closing still puts the terminal back as it was.
  void showAsLog() { asLog_ = true; }
  // True while the terminal is known to show the last frame presented.
  bool showsFrame() const { return shownValid_; }
  // What the terminal shows is no longer known (a resize, text written past the
  // frame): the next frame is drawn whole.
  void redrawWhole() { shownValid_ = false; }

 private:
  // The device's own calls keep these.
  friend Result<void> openDevice(TerminalDevice&, NativeHandle, NativeHandle);
  friend void closeDevice(TerminalDevice&);
  friend void presentFrame(TerminalDevice&, const Frame&, bool);
  friend void presentNotice(TerminalDevice&, std::string_view, bool);
  friend void leaveCursorBelowText(TerminalDevice&);
  friend void presentLines(TerminalDevice&, const std::vector<ScreenRow>&);

  // What every host sets first when the device is opened on `in` and `out`.
  void startOpening(NativeHandle in, NativeHandle out) {
    input = in;
    output = out;
    inputEnded = false;
    outputFailed = false;
    asLog_ = false;
    shownValid_ = false;
  }

  bool terminalOutput_ = false;  // the output is a terminal (console), as opened
  bool asLog_ = false;           // showAsLog was called
  Frame shown_;                  // what the output terminal shows, when `shownValid_`
  bool shownValid_ = false;
};

// The handles of this process's standard input and output.
NativeHandle standardInput();
NativeHandle standardOutput();

// Opens `device` on `input` and `output`: sets the program's character type from the
// environment's locale and `utf8` from its character set, puts an input terminal in raw mode (keys
// one by one, unechoed, Enter as CR; Ctrl-C still a signal), turns an output terminal's autowrap
// off and installs the signal handlers. Fails, naming "the terminal", when the input
// terminal's settings cannot be read or changed, or when another device is open; then
// nothing has changed.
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

// Writes all of `bytes` (text in UTF-8, a line end, the bell) at the output's cursor; a
// failure sets `outputFailed`, after which nothing is sent.
void writeDevice(TerminalDevice& device, std::string_view bytes);

// Shows `frame` at the top left of the output terminal, with the bell first when
// `bell`: only what differs from the frame shown (everything when showsFrame is false), in one
// write; nothing but the bell when nothing differs. Rows and columns past the
// terminal's are cut. `frame` becomes the frame shown.
void presentFrame(TerminalDevice& device, const Frame& frame, bool bell);

// Clears the output terminal and shows `text` on its first line in the terminal's own
// colours, the cursor after it, with the bell first when `bell`. The next frame is drawn
// whole.
void presentNotice(TerminalDevice& device, std::string_view text, bool bell);

// Leaves the cursor at the start of the line below the last text of the frame shown, so that
// what runs next writes under the picture: a line end on the last row scrolls.
// Nothing when no frame is shown.
void leaveCursorBelowText(TerminalDevice& device);

// Shows `lines` from the top of the cleared output terminal, one under another,
// scrolling when there are more than it has lines; the cursor ends at the start of the
// line below the last. The next frame is drawn whole.
void presentLines(TerminalDevice& device, const std::vector<ScreenRow>& lines);

enum class DeviceWait {
  kInput,        // keys were added (readKeys), or there is input to read (waitForInput)
  kTimedOut,     // nothing came in the time given
  kInterrupted,  // a resize ended the wait early: redraw and wait again
  kEnded,        // the input ended or hung up (`inputEnded` is set)
};

// Waits up to `timeoutMs` (-1: without limit) for keys and adds those that come to
// `keys`. A sequence or character that has only begun waits kEscapeWaitMs for its
// rest, also past `timeoutMs`, and is then taken as it stands. kEnded only once every
// key the input gave has been added.
DeviceWait readKeys(TerminalDevice& device, std::vector<KeyEvent>& keys, int timeoutMs);

inline constexpr int kEscapeWaitMs = 50;  // how long a begun sequence waits for its rest

// Waits up to `timeoutMs` for input to arrive, without reading it: kInput when there is
// some to read (or the input has ended, which a read would tell).
DeviceWait waitForInput(TerminalDevice& device, int timeoutMs);

// Sleeps `milliseconds`; kInterrupted when a resize ended it early.
DeviceWait sleepDevice(TerminalDevice& device, int milliseconds);

}  // namespace pw
