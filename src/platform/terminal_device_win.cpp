// Windows console device: keys from ReadConsoleInputW in the PC form, frames written as
// cells with WriteConsoleOutputW, pipes and files through ReadFile and WriteFile
// (binary: no byte added or dropped), and a control handler that gives the console its
// input mode back before the program ends.
#include <windows.h>

#include <algorithm>

#include "codec/cp437.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/terminal_device.h"
#include "platform/terminal_device_keys.h"

namespace pw {

namespace {

constexpr int kExitCtrlC = 130;     // as after SIGINT on POSIX
constexpr int kExitClosed = 129;    // the window closed: as after SIGHUP
constexpr int kExitShutdown = 143;  // logoff or shutdown: as after SIGTERM
constexpr DWORD kReadChunk = 4096;
constexpr DWORD kRecordsPerRead = 64;
constexpr DWORD kPipePollMs = 10;
// Old consoles refuse a WriteConsoleOutputW of more than about 64 KiB of cells.
constexpr int kCellsPerWrite = 8000;
constexpr UINT kKeyCodePage = 437;
constexpr std::string_view kBell = "\a";
constexpr std::string_view kLineEnd = "\r\n";
// The console's colour bits for light grey on black: what a blanked cell gets.
constexpr WORD kPlainAttributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

HANDLE asHandle(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// What the control handler needs to give the console back. It runs on a thread of its
// own, so this is the one piece of process-wide state: filled by openDevice, emptied by
// closeDevice.
struct ControlRestore {
  volatile LONG armed = 0;
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  bool inputModeChanged = false;
  DWORD inputMode = 0;
  bool outputIsConsole = false;
  bool outputModeChanged = false;
  DWORD outputMode = 0;
};
ControlRestore controlRestore;

BOOL WINAPI onControlEvent(DWORD event) {
  int status = kExitCtrlC;
  if (event == CTRL_CLOSE_EVENT) status = kExitClosed;
  if (event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) status = kExitShutdown;
  if (controlRestore.armed != 0) {
    if (controlRestore.inputModeChanged) {
      ::SetConsoleMode(controlRestore.input, controlRestore.inputMode);
    }
    if (controlRestore.outputModeChanged) {
      ::SetConsoleMode(controlRestore.output, controlRestore.outputMode);
    }
    if (controlRestore.outputIsConsole) {
      DWORD written = 0;
      ::WriteConsoleW(controlRestore.output, L"\r\n", 2, &written, nullptr);
    }
  }
  removeTemporaryFileOnSignal();  // a replacement's temporary file must not outlive us
  ::ExitProcess(static_cast<UINT>(status));
  return TRUE;
}

// The PC's scan code for Alt and the key that gives `ch`, or 0 for the record's own.
unsigned char altScanCode(wchar_t ch) {
  if (ch >= L'1' && ch <= L'9') return static_cast<unsigned char>(kScanAlt1 + (ch - L'1'));
  if (ch == L'0') return kScanAlt0;
  if (ch == L'-') return kScanAltMinus;
  if (ch == L'=') return kScanAltEquals;
  return 0;
}

bool isModifierAlone(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
      return true;
    default:
      return false;
  }
}

// Appends the key of a console key record in the PC form, as DOS gave it: a character
// as its code page 437 byte ('?' when it has none), a key without one as 0x00 and its
// scan code. Key releases, modifier keys alone and the second half of a character
// outside Unicode's first plane give nothing.
void appendKey(std::vector<KeyEvent>& keys, const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown || isModifierAlone(event.wVirtualKeyCode)) return;
  const wchar_t ch = event.uChar.UnicodeChar;
  const DWORD state = event.dwControlKeyState;
  const bool ctrl = (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  // AltGr is Right Alt with Ctrl: its characters are plain characters.
  const bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 && !ctrl;
  const auto scan = static_cast<unsigned char>(event.wVirtualScanCode);
  KeyEvent key;
  if (ch >= 0xDC00 && ch <= 0xDFFF) return;
  if (ch != 0 && alt) {
    const unsigned char code = altScanCode(ch);
    key = scanKey(code != 0 ? code : scan);
  } else if (ch == L'\t' && (state & SHIFT_PRESSED) != 0) {
    key = scanKey(kScanShiftTab);
  } else if (ch != 0) {
    char byte = '?';
    BOOL lossy = FALSE;
    if (ch < 0xD800 || ch > 0xDBFF) {
      ::WideCharToMultiByte(kKeyCodePage, WC_NO_BEST_FIT_CHARS, &ch, 1, &byte, 1, "?", &lossy);
    }
    key = characterKey(static_cast<unsigned char>(byte));
  } else if (event.wVirtualKeyCode == VK_ESCAPE) {
    key = characterKey(kEscapeCharacter);  // Wine gives Escape without its character
  } else if (event.wVirtualKeyCode == VK_F11) {
    key = scanKey(kScanF11);
  } else if (event.wVirtualKeyCode == VK_F12) {
    key = scanKey(kScanF12);
  } else if (scan != 0) {
    key = scanKey(scan);
  } else {
    return;
  }
  keys.insert(keys.end(), std::max<WORD>(event.wRepeatCount, 1), key);
}

}  // namespace

struct TerminalDeviceState {
  DWORD inputType = FILE_TYPE_UNKNOWN;
  bool inputModeChanged = false;
  DWORD savedInputMode = 0;
  bool outputModeChanged = false;
  DWORD savedOutputMode = 0;
  std::vector<KeyEvent> keys;  // keys taken from the console's input, not yet given
  bool resizeSeen = false;     // a resize came in with them
  std::string pendingBytes;    // a pipe's or file's start of a key sequence
};

namespace {

// Takes the console's waiting input records (without blocking) into `state.keys`.
// False when the console input cannot be read any more.
bool takeConsoleRecords(TerminalDevice& device) {
  TerminalDeviceState& state = *device.state;
  DWORD waiting = 0;
  if (!::GetNumberOfConsoleInputEvents(asHandle(device.input), &waiting)) return false;
  while (waiting > 0) {
    INPUT_RECORD records[kRecordsPerRead];
    DWORD got = 0;
    if (!::ReadConsoleInputW(asHandle(device.input), records,
                             std::min<DWORD>(waiting, kRecordsPerRead), &got) ||
        got == 0) {
      return false;
    }
    for (DWORD i = 0; i < got; ++i) {
      if (records[i].EventType == KEY_EVENT) appendKey(state.keys, records[i].Event.KeyEvent);
      if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) state.resizeSeen = true;
    }
    waiting -= got;
  }
  return true;
}

DeviceWait endInput(TerminalDevice& device) {
  device.inputEnded = true;
  return DeviceWait::kEnded;
}

DeviceWait readConsoleKeys(TerminalDevice& device, std::vector<KeyEvent>& keys, int timeoutMs) {
  TerminalDeviceState& state = *device.state;
  const Deadline deadline = deadlineIn(timeoutMs);
  for (;;) {
    if (state.resizeSeen) {
      state.resizeSeen = false;
      return DeviceWait::kInterrupted;
    }
    if (!state.keys.empty()) {
      keys.insert(keys.end(), state.keys.begin(), state.keys.end());
      state.keys.clear();
      return DeviceWait::kInput;
    }
    const int left = millisecondsUntil(deadline);
    const DWORD woken = ::WaitForSingleObject(asHandle(device.input),
                                              left < 0 ? INFINITE : static_cast<DWORD>(left));
    if (woken == WAIT_TIMEOUT) return DeviceWait::kTimedOut;
    // Records that are no keys (releases, focus, mouse) wake the wait and give nothing.
    if (woken != WAIT_OBJECT_0 || !takeConsoleRecords(device)) return endInput(device);
  }
}

DeviceWait readOnce(TerminalDevice& device, std::string& bytes, DWORD wanted) {
  char buffer[kReadChunk];
  DWORD got = 0;
  if (!::ReadFile(asHandle(device.input), buffer, std::min(wanted, kReadChunk), &got, nullptr) ||
      got == 0) {
    return endInput(device);  // the end of a pipe (ERROR_BROKEN_PIPE) or of a file
  }
  bytes.append(buffer, got);
  return DeviceWait::kInput;
}

// A pipe cannot be waited on: a wait with a limit looks at it every few milliseconds
// until it has bytes (`available`) or has ended (kInput too: a read tells which).
DeviceWait waitForPipe(HANDLE pipe, const Deadline& deadline, DWORD& available) {
  for (;;) {
    available = 0;
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available > 0) {
      return DeviceWait::kInput;
    }
    const int left = millisecondsUntil(deadline);
    if (left == 0) return DeviceWait::kTimedOut;
    ::Sleep(std::min<DWORD>(static_cast<DWORD>(left), kPipePollMs));
  }
}

WORD attributesOf(const Cell& cell) {
  // The PC palette and the console's colour bits agree: blue 1, green 2, red 4, bright
  // 8; the background in the high four bits.
  return static_cast<WORD>((cell.fg & 0x0F) | ((cell.bg & 0x0F) << 4));
}

// Writes `frame`'s shown rows at the top left of the console's window, blanks the rest
// of the window and puts the cursor at the frame's, in bands the console takes.
void writeCells(TerminalDevice& device, const Frame& frame) {
  if (device.outputFailed) return;
  const HANDLE output = asHandle(device.output);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output, &info)) {
    device.outputFailed = true;
    return;
  }
  const SMALL_RECT window = info.srWindow;
  const int width = window.Right - window.Left + 1;
  const int height = window.Bottom - window.Top + 1;
  const int bandRows = std::max(1, kCellsPerWrite / std::max(width, 1));
  std::vector<CHAR_INFO> band;
  for (int top = 0; top < height; top += bandRows) {
    const int count = std::min(bandRows, height - top);
    band.assign(static_cast<std::size_t>(width * count), CHAR_INFO{});
    for (int r = 0; r < count; ++r) {
      for (int c = 0; c < width; ++c) {
        CHAR_INFO& out = band[static_cast<std::size_t>(r * width + c)];
        const int row = top + r;
        if (row < frame.rowCount && c < kScreenWidth) {
          const Cell& cell = frame.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
          out.Char.UnicodeChar = static_cast<wchar_t>(cp437ToUnicode(cell.ch));
          out.Attributes = attributesOf(cell);
        } else {
          out.Char.UnicodeChar = L' ';
          out.Attributes = kPlainAttributes;
        }
      }
    }
    SMALL_RECT region{window.Left, static_cast<SHORT>(window.Top + top), window.Right,
                      static_cast<SHORT>(window.Top + top + count - 1)};
    if (!::WriteConsoleOutputW(output, band.data(),
                               COORD{static_cast<SHORT>(width), static_cast<SHORT>(count)},
                               COORD{0, 0}, &region)) {
      device.outputFailed = true;
      return;
    }
  }
  const int row = std::clamp(frame.cursorRow, 0, height - 1);
  const int column = std::clamp(frame.cursorCol, 0, width - 1);
  ::SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(window.Left + column),
                                           static_cast<SHORT>(window.Top + row)});
}

// Writes `row` as cells on the line of the console's cursor, from its left edge.
void writeRowAtCursor(TerminalDevice& device, const ScreenRow& row) {
  const HANDLE output = asHandle(device.output);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (device.outputFailed || !::GetConsoleScreenBufferInfo(output, &info)) {
    device.outputFailed = true;
    return;
  }
  const int width = std::min(kScreenWidth, static_cast<int>(info.dwSize.X));
  CHAR_INFO cells[kScreenWidth];
  for (int c = 0; c < width; ++c) {
    const Cell& cell = row[static_cast<std::size_t>(c)];
    cells[c].Char.UnicodeChar = static_cast<wchar_t>(cp437ToUnicode(cell.ch));
    cells[c].Attributes = attributesOf(cell);
  }
  const SHORT line = info.dwCursorPosition.Y;
  SMALL_RECT region{0, line, static_cast<SHORT>(width - 1), line};
  if (!::WriteConsoleOutputW(output, cells, COORD{static_cast<SHORT>(width), 1}, COORD{0, 0},
                             &region)) {
    device.outputFailed = true;
  }
}

}  // namespace

TerminalDevice::TerminalDevice() : state(std::make_unique<TerminalDeviceState>()) {}

TerminalDevice::~TerminalDevice() {
  closeDevice(*this);
}

NativeHandle standardInput() {
  return reinterpret_cast<NativeHandle>(::GetStdHandle(STD_INPUT_HANDLE));
}
NativeHandle standardOutput() {
  return reinterpret_cast<NativeHandle>(::GetStdHandle(STD_OUTPUT_HANDLE));
}

namespace {

// A console needs no character set: cells are Unicode. The plain text log that pipes
// and files get is UTF-8, as on a POSIX system with a UTF-8 locale.
bool useEnvironmentLocale() {
  return true;
}

}  // namespace

Result<void> openDevice(TerminalDevice& device, NativeHandle input, NativeHandle output) {
  if (device.isOpen) closeDevice(device);
  if (controlRestore.armed != 0) {
    return Error{"the terminal", "it is already in use by this program"};
  }
  TerminalDeviceState& state = *device.state;
  device.startOpening(input, output);
  device.utf8 = useEnvironmentLocale();
  state.keys.clear();
  state.resizeSeen = false;
  state.pendingBytes.clear();
  state.inputType = ::GetFileType(asHandle(input));
  DWORD mode = 0;
  device.inputIsTerminal = ::GetConsoleMode(asHandle(input), &mode) != 0;
  DWORD outputMode = 0;
  device.terminalOutput_ = ::GetConsoleMode(asHandle(output), &outputMode) != 0;

  controlRestore.input = asHandle(input);
  controlRestore.output = asHandle(output);
  controlRestore.inputModeChanged = false;
  controlRestore.inputMode = mode;
  controlRestore.outputIsConsole = device.outputIsTerminal();
  controlRestore.outputModeChanged = false;
  controlRestore.outputMode = outputMode;
  ::InterlockedExchange(&controlRestore.armed, 1);
  ::SetConsoleCtrlHandler(onControlEvent, TRUE);

  if (device.inputIsTerminal) {
    // Keys one by one as records, unechoed; resizes reported; Ctrl-C stays the
    // system's, which calls the handler. Quick edit and insert are the user's choice.
    const DWORD kept = mode & (ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE | ENABLE_EXTENDED_FLAGS);
    if (!::SetConsoleMode(asHandle(input), ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | kept)) {
      ::SetConsoleCtrlHandler(onControlEvent, FALSE);
      ::InterlockedExchange(&controlRestore.armed, 0);
      return Error{"the terminal", "its input mode could not be set"};
    }
    state.inputModeChanged = true;
    state.savedInputMode = mode;
    controlRestore.inputModeChanged = true;
  }
  // Bytes written to the console (the bell, line ends) are taken as a terminal takes
  // them where Windows can (10 and later); elsewhere the mode stays.
  if (device.outputIsTerminal() && (outputMode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
      ::SetConsoleMode(asHandle(output), outputMode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
    state.outputModeChanged = true;
    state.savedOutputMode = outputMode;
    controlRestore.outputModeChanged = true;
  }
  device.isOpen = true;
  return {};
}

void closeDevice(TerminalDevice& device) {
  if (!device.isOpen) return;
  TerminalDeviceState& state = *device.state;
  // The modes go back before the handler is disarmed: a Ctrl-C in between still finds
  // it armed, and it puts them back itself.
  if (state.inputModeChanged) ::SetConsoleMode(asHandle(device.input), state.savedInputMode);
  state.inputModeChanged = false;
  if (state.outputModeChanged) ::SetConsoleMode(asHandle(device.output), state.savedOutputMode);
  state.outputModeChanged = false;
  ::InterlockedExchange(&controlRestore.armed, 0);
  ::SetConsoleCtrlHandler(onControlEvent, FALSE);
  device.isOpen = false;
}

TerminalSize deviceSize(const TerminalDevice& device) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!device.outputIsTerminal() || !::GetConsoleScreenBufferInfo(asHandle(device.output), &info)) {
    return {};
  }
  return TerminalSize{info.srWindow.Right - info.srWindow.Left + 1,
                      info.srWindow.Bottom - info.srWindow.Top + 1};
}

void writeDevice(TerminalDevice& device, std::string_view bytes) {
  if (device.outputIsTerminal()) {
    // Bytes are UTF-8, as useEnvironmentLocale says.
    std::wstring text(bytes.size(), L'\0');
    const int count =
        ::MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                              static_cast<int>(text.size()));
    DWORD written = 0;
    if (count > 0 && !::WriteConsoleW(asHandle(device.output), text.data(),
                                      static_cast<DWORD>(count), &written, nullptr)) {
      device.outputFailed = true;
    }
    return;
  }
  while (!bytes.empty() && !device.outputFailed) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    if (!::WriteFile(asHandle(device.output), bytes.data(), chunk, &written, nullptr) ||
        written == 0) {
      device.outputFailed = true;
    } else {
      bytes.remove_prefix(written);
    }
  }
}

void presentFrame(TerminalDevice& device, const Frame& frame, bool bell) {
  if (bell) writeDevice(device, kBell);
  const bool same = device.shownValid_ && device.shown_.rowCount == frame.rowCount &&
                    device.shown_.rows == frame.rows &&
                    device.shown_.cursorRow == frame.cursorRow &&
                    device.shown_.cursorCol == frame.cursorCol;
  if (same) return;
  writeCells(device, frame);
  device.shown_ = frame;
  device.shownValid_ = true;
}

void presentNotice(TerminalDevice& device, std::string_view text, bool bell) {
  if (bell) writeDevice(device, kBell);
  Frame notice;
  notice.rowCount = 1;
  const std::size_t length = std::min(text.size(), notice.rows[0].size());
  for (std::size_t i = 0; i < length; ++i) {
    notice.rows[0][i].ch = static_cast<unsigned char>(text[i]);
  }
  notice.cursorCol = static_cast<int>(length);
  writeCells(device, notice);
  device.shownValid_ = false;
}

void leaveCursorBelowText(TerminalDevice& device) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!device.shownValid_ || !::GetConsoleScreenBufferInfo(asHandle(device.output), &info)) return;
  const int below = rowsWithText(device.shown_);
  const int rows = device.shown_.rowCount;
  const int row = std::min({below, rows - 1, info.srWindow.Bottom - info.srWindow.Top});
  ::SetConsoleCursorPosition(
      asHandle(device.output),
      COORD{info.srWindow.Left, static_cast<SHORT>(info.srWindow.Top + row)});
  // The last row holds text: a line end on it scrolls up an empty line, as on a terminal.
  if (below >= rows) writeDevice(device, kLineEnd);
}

void presentLines(TerminalDevice& device, const std::vector<ScreenRow>& lines) {
  device.shownValid_ = false;
  Frame blank;
  blank.rowCount = 0;
  writeCells(device, blank);
  for (const ScreenRow& row : lines) {
    writeRowAtCursor(device, row);
    writeDevice(device, kLineEnd);  // the console scrolls when the cursor is on its last line
  }
}

DeviceWait readDeviceBytes(TerminalDevice& device, std::string& bytes, int timeoutMs) {
  if (device.inputEnded) return DeviceWait::kEnded;
  if (device.state->inputType == FILE_TYPE_PIPE && timeoutMs >= 0) {
    DWORD available = 0;
    const DeviceWait wait = waitForPipe(asHandle(device.input), deadlineIn(timeoutMs), available);
    if (wait != DeviceWait::kInput) return wait;
    return readOnce(device, bytes, available > 0 ? available : kReadChunk);
  }
  // A file or a device such as NUL gives what it has at once; a pipe without a limit
  // is read until it gives something.
  return readOnce(device, bytes, kReadChunk);
}

DeviceWait readKeys(TerminalDevice& device, std::vector<KeyEvent>& keys, int timeoutMs) {
  if (device.inputIsTerminal) {
    if (device.inputEnded) return DeviceWait::kEnded;
    return readConsoleKeys(device, keys, timeoutMs);
  }
  return readByteKeys(device, device.state->pendingBytes, keys, timeoutMs);
}

namespace {

// Drops the records at the front of the console's input that give no key (releases,
// focus, mouse; a resize is noted), so that a wait on the console is not woken by them
// again. True when a key is left waiting.
bool keyWaitingAfterDroppingOthers(TerminalDevice& device) {
  const HANDLE input = asHandle(device.input);
  INPUT_RECORD records[kRecordsPerRead];
  DWORD got = 0;
  if (!::PeekConsoleInputW(input, records, kRecordsPerRead, &got)) return false;
  DWORD others = 0;
  for (; others < got; ++others) {
    std::vector<KeyEvent> keys;
    if (records[others].EventType == KEY_EVENT) appendKey(keys, records[others].Event.KeyEvent);
    if (!keys.empty()) break;
    if (records[others].EventType == WINDOW_BUFFER_SIZE_EVENT) device.state->resizeSeen = true;
  }
  DWORD dropped = 0;
  if (others > 0) ::ReadConsoleInputW(input, records, others, &dropped);
  return others < got;
}

}  // namespace

DeviceWait waitForInput(TerminalDevice& device, int timeoutMs) {
  if (device.inputEnded) return DeviceWait::kEnded;
  const Deadline deadline = deadlineIn(timeoutMs);
  const HANDLE input = asHandle(device.input);
  TerminalDeviceState& state = *device.state;
  if (device.inputIsTerminal) {
    for (;;) {
      if (!state.keys.empty() || keyWaitingAfterDroppingOthers(device)) return DeviceWait::kInput;
      if (state.resizeSeen) {
        state.resizeSeen = false;
        return DeviceWait::kInterrupted;
      }
      const DWORD woken =
          ::WaitForSingleObject(input, static_cast<DWORD>(millisecondsUntil(deadline)));
      if (woken == WAIT_TIMEOUT) return DeviceWait::kTimedOut;
      if (woken != WAIT_OBJECT_0) return DeviceWait::kEnded;
    }
  }
  if (state.inputType != FILE_TYPE_PIPE) return DeviceWait::kInput;
  DWORD available = 0;
  return waitForPipe(input, deadline, available);
}

DeviceWait sleepDevice(TerminalDevice& device, int milliseconds) {
  const Deadline deadline = deadlineIn(std::max(milliseconds, 0));
  TerminalDeviceState& state = *device.state;
  for (int left = millisecondsUntil(deadline); left > 0; left = millisecondsUntil(deadline)) {
    // A key waiting keeps the console's handle signalled, and a resize behind it is not
    // seen before it is read: then only the time is waited.
    const bool console = device.inputIsTerminal && !device.inputEnded;
    if (!console || !state.keys.empty() || keyWaitingAfterDroppingOthers(device)) {
      ::Sleep(static_cast<DWORD>(left));
      break;
    }
    if (state.resizeSeen) {
      state.resizeSeen = false;
      return DeviceWait::kInterrupted;
    }
    if (::WaitForSingleObject(asHandle(device.input), static_cast<DWORD>(left)) == WAIT_FAILED) {
      ::Sleep(static_cast<DWORD>(left));
      break;
    }
  }
  return DeviceWait::kTimedOut;
}

}  // namespace pw
