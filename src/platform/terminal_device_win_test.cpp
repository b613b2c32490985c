// Tests of the Windows console device: key records turned into keys of the PC form,
// cells written to the console's window, the input mode given back, and pipes. The
// console tests need a console on the standard handles (under Wine: a terminal, which
// ctest gives them through `script`); elsewhere they skip.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/terminal_device.h"
#include "platform/test_support.h"

namespace pw {
namespace {

// The console API wants a HANDLE where the device holds a NativeHandle, so tests that look at the
// console behind the device's back cast through here.
HANDLE handleOf(NativeHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

// GetConsoleMode succeeds only on a console handle, so it serves as the probe and the mode itself
// is dropped. Both handles must pass: redirecting just one of them already gives false.
bool haveConsole() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

// The console run (PW_REQUIRE_CONSOLE set) fails where another run skips.
bool consoleRequired() {
  // With no buffer the call returns the length needed, its terminating null included, so a
  // variable that is set gives at least 1 and 0 means it is not there.
  return ::GetEnvironmentVariableW(L"PW_REQUIRE_CONSOLE", nullptr, 0) != 0;
}

// This has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, which must
// be the test itself and not a helper. It therefore fits only in functions that return void.
#define REQUIRE_CONSOLE()                                                  \
  if (!haveConsole()) {                                                    \
    if (consoleRequired()) FAIL() << "no console on the standard handles"; \
    GTEST_SKIP() << "no console on the standard handles";                  \
  }

// Builds one record as the console would queue it. `ch` is 0 for a key without a character,
// `state` holds the Ctrl, Alt, Shift and ENHANCED_KEY bits, and `repeat` above 1 stands for a held
// key.
INPUT_RECORD keyRecord(bool down, WORD virtualKey, WORD scan, wchar_t ch, DWORD state = 0,
                       WORD repeat = 1) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = repeat;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.wVirtualScanCode = scan;
  record.Event.KeyEvent.uChar.UnicodeChar = ch;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

// The keys waiting for `device`, as text.
std::string keysRead(TerminalDevice& device) {
  // A zero timeout makes the loop end at the first call that gives no key, so a test whose records
  // yield too few keys gets a short text to compare instead of hanging.
  std::vector<KeyEvent> keys;
  while (readKeys(device, keys, 0) == DeviceWait::kInput) {
  }
  std::string text;
  for (const KeyEvent& key : keys) text += keyText(key);
  return text;
}

// A device open on this process's console, its input emptied first.
struct ConsoleDevice {
  TerminalDevice device;
  // Kept for the test to check, because ASSERT macros return and so cannot be used in a
  // constructor.
  Result<void> opened;
  ConsoleDevice() {
    ::FlushConsoleInputBuffer(::GetStdHandle(STD_INPUT_HANDLE));
    // The flush comes first, so that records left by an earlier test or typed by a person are not
    // taken for the test's own.
    opened = openDevice(device, standardInput(), standardOutput());
  }
  // Queues the records in order behind whatever is waiting. A failed ASSERT here leaves only this
  // function; the test that called it goes on.
  void send(const std::vector<INPUT_RECORD>& records) const {
    DWORD written = 0;
    ASSERT_TRUE(::WriteConsoleInputW(handleOf(device.input), records.data(),
                                     static_cast<DWORD>(records.size()), &written));
    ASSERT_EQ(written, records.size());
  }
};

TEST(WinConsoleDevice, OpensTheConsoleAndGivesItsModesBack) {
  REQUIRE_CONSOLE();
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD before = 0;
  ASSERT_TRUE(::GetConsoleMode(input, &before));
  DWORD outputBefore = 0;
  ASSERT_TRUE(::GetConsoleMode(output, &outputBefore));
  // Whatever the console had, the device's changes must be undone.
  ASSERT_TRUE(::SetConsoleMode(output, outputBefore & ~DWORD{ENABLE_VIRTUAL_TERMINAL_PROCESSING}));
  // Read again after the bit was cleared, since this is now the mode to come back to. Starting
  // without the bit also means that finding it set below proves the device set it.
  ASSERT_TRUE(::GetConsoleMode(output, &outputBefore));
  {
    // The block ends the device's life before the modes are compared. Nothing calls closeDevice
    // here, so destruction alone has to give the modes back.
    ConsoleDevice console;
    ASSERT_TRUE(console.opened);
    EXPECT_TRUE(console.device.inputIsTerminal);
    EXPECT_TRUE(console.device.outputIsTerminal());
    DWORD mode = 0;
    ASSERT_TRUE(::GetConsoleMode(input, &mode));
    EXPECT_EQ(mode & (ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT), 0u);
    EXPECT_NE(mode & ENABLE_PROCESSED_INPUT, 0u) << "Ctrl-C stays the system's";
    EXPECT_NE(mode & ENABLE_WINDOW_INPUT, 0u) << "resizes are reported";
    DWORD outputMode = 0;
    ASSERT_TRUE(::GetConsoleMode(output, &outputMode));
    EXPECT_NE(outputMode & ENABLE_VIRTUAL_TERMINAL_PROCESSING, 0u) << "bytes taken as a terminal";
    // Opened while `console` still holds the console. The refused attempt must leave no trace
    // either, as the comparisons after the block still expect the earlier modes.
    TerminalDevice second;
    EXPECT_FALSE(openDevice(second, standardInput(), standardOutput())) << "one device at a time";
  }
  DWORD after = 0;
  ASSERT_TRUE(::GetConsoleMode(input, &after));
  EXPECT_EQ(after, before);
  DWORD outputAfter = 0;
  ASSERT_TRUE(::GetConsoleMode(output, &outputAfter));
  EXPECT_EQ(outputAfter, outputBefore);
}

TEST(WinConsoleDevice, KeyRecordsGiveKeysInThePcForm) {
  REQUIRE_CONSOLE();
  constexpr DWORD kLeftAlt = LEFT_ALT_PRESSED;
  // Windows reports AltGr as right Alt together with left Ctrl, so these two bits must lead to the
  // character, while left Alt alone leads to an extended code.
  constexpr DWORD kAltGr = RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED;
  // Extended codes are not always the scan code. F11 and F12 arrive with 0x57 and 0x58 but are
  // expected as 0x85 and 0x86, and Alt-1 arrives with 0x02 but is expected as 0x78. Alt-A keeps
  // its scan code, 0x1E.
  const struct {
    const char* name;
    std::vector<INPUT_RECORD> records;
    // An extended key is a zero byte and then its code. Those strings are built with an explicit
    // length, because a plain literal would stop at the zero byte and be empty.
    std::string keys;
  } cases[] = {
      {"a letter, pressed and released",
       {keyRecord(true, 'A', 0x1E, L'a'), keyRecord(false, 'A', 0x1E, L'a')},
       "a"},
      {"e acute is 0x82 in code page 437", {keyRecord(true, 0xDE, 0x28, L'\u00e9')}, "\x82"},
      {"a character outside code page 437", {keyRecord(true, 'E', 0x12, L'\u20ac', kAltGr)}, "?"},
      {"Enter and Backspace",
       {keyRecord(true, VK_RETURN, 0x1C, L'\r'), keyRecord(true, VK_BACK, 0x0E, L'\b')},
       "\r\b"},
      {"Ctrl-A", {keyRecord(true, 'A', 0x1E, L'\x01', LEFT_CTRL_PRESSED)}, "\x01"},
      {"Escape with its character", {keyRecord(true, VK_ESCAPE, 0x01, L'\x1b')}, "\x1b"},
      {"Escape without one, as Wine gives it", {keyRecord(true, VK_ESCAPE, 0x01, 0)}, "\x1b"},
      {"F1", {keyRecord(true, VK_F1, 0x3B, 0)}, std::string("\0\x3B", 2)},
      {"Shift-F1 is F1",
       {keyRecord(true, VK_F1, 0x3B, 0, SHIFT_PRESSED)},
       std::string("\0\x3B", 2)},
      {"F11 and F12 have the BIOS codes",
       {keyRecord(true, VK_F11, 0x57, 0), keyRecord(true, VK_F12, 0x58, 0)},
       std::string("\0\x85\0\x86", 4)},
      {"grey Up arrow", {keyRecord(true, VK_UP, 0x48, 0, ENHANCED_KEY)}, std::string("\0\x48", 2)},
      {"keypad 5 without Num Lock", {keyRecord(true, VK_CLEAR, 0x4C, 0)}, std::string("\0\x4C", 2)},
      {"Shift-Tab",
       {keyRecord(true, VK_TAB, 0x0F, L'\t', SHIFT_PRESSED)},
       std::string("\0\x0F", 2)},
      {"Ctrl-@", {keyRecord(true, '2', 0x03, 0, LEFT_CTRL_PRESSED)}, std::string("\0\x03", 2)},
      {"Alt-1, Alt-0 and Alt-= as on a PC",
       {keyRecord(true, '1', 0x02, L'1', kLeftAlt), keyRecord(true, '0', 0x0B, L'0', kLeftAlt),
        keyRecord(true, VK_OEM_PLUS, 0x0D, L'=', kLeftAlt)},
       std::string("\0\x78\0\x81\0\x83", 6)},
      {"Alt-A", {keyRecord(true, 'A', 0x1E, L'a', kLeftAlt)}, std::string("\0\x1E", 2)},
      {"AltGr gives its character", {keyRecord(true, 'Q', 0x10, L'@', kAltGr)}, "@"},
      {"modifier keys alone give nothing",
       {keyRecord(true, VK_SHIFT, 0x2A, 0, SHIFT_PRESSED),
        keyRecord(true, VK_CONTROL, 0x1D, 0, LEFT_CTRL_PRESSED),
        keyRecord(true, VK_MENU, 0x38, 0, kLeftAlt), keyRecord(true, VK_CAPITAL, 0x3A, 0),
        keyRecord(true, 'B', 0x30, L'b')},
       "b"},
      {"a held key repeats", {keyRecord(true, 'X', 0x2D, L'x', 0, 3)}, "xxx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new device for each case empties the input, so a case that fails cannot spill keys into
    // the next. The old one is gone by then, which matters because only one may be open at a time.
    ConsoleDevice console;
    ASSERT_TRUE(console.opened);
    console.send(c.records);
    EXPECT_EQ(keysRead(console.device), c.keys);
  }
}

TEST(WinConsoleDevice, OtherEventsAreNoKeysAndAResizeInterrupts) {
  REQUIRE_CONSOLE();
  ConsoleDevice console;
  ASSERT_TRUE(console.opened);
  INPUT_RECORD mouse{};
  mouse.EventType = MOUSE_EVENT;
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  // None of the three is a key press, so the read has to pass over them all and then report that
  // nothing came, leaving `keys` empty.
  console.send({mouse, focus, keyRecord(false, 'A', 0x1E, L'a')});
  std::vector<KeyEvent> keys;
  EXPECT_EQ(readKeys(console.device, keys, 0), DeviceWait::kTimedOut);
  EXPECT_TRUE(keys.empty());
  INPUT_RECORD resize{};
  resize.EventType = WINDOW_BUFFER_SIZE_EVENT;
  console.send({resize});
  // The record is already queued, so the second is only an upper bound. The read after it shows
  // that the resize was used up and is not reported again.
  EXPECT_EQ(readKeys(console.device, keys, 1000), DeviceWait::kInterrupted);
  EXPECT_EQ(readKeys(console.device, keys, 0), DeviceWait::kTimedOut);
  // The other waits end on a resize too, and see each one once.
  console.send({resize});
  // A sleep that ignored the resize would run its full time and give kTimedOut, so the result
  // alone tells the two apart.
  EXPECT_EQ(sleepDevice(console.device, 3000), DeviceWait::kInterrupted);
  EXPECT_EQ(sleepDevice(console.device, 1), DeviceWait::kTimedOut);
  console.send({resize});
  EXPECT_EQ(waitForInput(console.device, 3000), DeviceWait::kInterrupted);
  EXPECT_EQ(waitForInput(console.device, 0), DeviceWait::kTimedOut);
}

TEST(WinConsoleDevice, WaitingForAKeyLeavesItInTheConsole) {
  REQUIRE_CONSOLE();
  ConsoleDevice console;
  ASSERT_TRUE(console.opened);
  // The raw handle lets the test count the console's records itself, without going through the
  // device.
  const HANDLE input = handleOf(console.device.input);
  console.send({keyRecord(false, 'A', 0x1E, L'a')});
  EXPECT_EQ(waitForInput(console.device, 50), DeviceWait::kTimedOut) << "a release is no key";
  INPUT_RECORD focus{};
  focus.EventType = FOCUS_EVENT;
  console.send({focus, keyRecord(true, '7', 0x08, L'7')});
  EXPECT_EQ(waitForInput(console.device, 1000), DeviceWait::kInput);
  // Three records were sent in all: a release, a focus event and a press. A count of 1 shows that
  // waiting removes the two that are no keys, and stops at the press without taking it.
  DWORD waiting = 0;
  ASSERT_TRUE(::GetNumberOfConsoleInputEvents(input, &waiting));
  EXPECT_EQ(waiting, 1u) << "the key stays for whoever reads the console next";
  EXPECT_EQ(keysRead(console.device), "7");
}

TEST(WinConsoleDevice, CellsFillTheWindowFromItsTopLeft) {
  REQUIRE_CONSOLE();
  ConsoleDevice console;
  ASSERT_TRUE(console.opened);
  const TerminalSize size = deviceSize(console.device);
  // The test reads back a block of three by three cells, so the window must hold at least that.
  ASSERT_GE(size.columns, 3);
  ASSERT_GE(size.lines, 3);
  // Two rows: a box corner in yellow on blue and a letter, a shade and a letter.
  Frame frame;
  frame.rowCount = 2;
  // A cell is a code page 437 character, a foreground and a background. The console's attribute is
  // background times 16 plus foreground: 1 * 16 + 14 = 0x1E, and 0xC9 shows as U+2554.
  frame.rows[0][0] = Cell{0xC9, 14, 1};
  frame.rows[0][1] = Cell{'A', 7, 0};
  frame.rows[1][0] = Cell{0xB0, 0, 7};
  frame.rows[1][1] = Cell{'b', 15, 4};
  frame.cursorRow = 1;
  frame.cursorCol = 1;
  presentFrame(console.device, frame, false);
  EXPECT_FALSE(console.device.outputFailed);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  // The window may lie anywhere in a larger screen buffer, so every position below is counted from
  // srWindow and not from 0, 0.
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(handleOf(console.device.output), &info));
  // Filled row by row, so a cell's index is row * 3 + column: the 'b' in row 1, column 1 is index
  // 4.
  CHAR_INFO shown[9];
  SMALL_RECT region{info.srWindow.Left, info.srWindow.Top,
                    static_cast<SHORT>(info.srWindow.Left + 2),
                    static_cast<SHORT>(info.srWindow.Top + 2)};
  ASSERT_TRUE(::ReadConsoleOutputW(handleOf(console.device.output), shown, COORD{3, 3}, COORD{0, 0},
                                   &region));
  // Indexes 2, 5, 6 and 8 were not set in the frame. They must come out as spaces in grey on
  // black, also in the third row, which lies past rowCount, so old text does not show through.
  const struct {
    int index;
    wchar_t ch;
    WORD attributes;
  } expected[] = {
      {0, L'\u2554', 0x1E}, {1, L'A', 0x07}, {2, L' ', 0x07}, {3, L'\u2591', 0x70},
      {4, L'b', 0x4F},      {5, L' ', 0x07}, {6, L' ', 0x07}, {8, L' ', 0x07},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(shown[e.index].Char.UnicodeChar, e.ch);
    EXPECT_EQ(shown[e.index].Attributes, e.attributes);
  }
  EXPECT_EQ(info.dwCursorPosition.X, info.srWindow.Left + 1);
  EXPECT_EQ(info.dwCursorPosition.Y, info.srWindow.Top + 1);
}

TEST(WinConsoleDevice, LinesGoDownFromTheTopLeft) {
  REQUIRE_CONSOLE();
  ConsoleDevice console;
  ASSERT_TRUE(console.opened);
  ASSERT_GE(deviceSize(console.device).lines, 4);
  // Cells not assigned below keep their default value; only one in each line is set, on the
  // diagonal.
  std::vector<ScreenRow> lines(2);
  lines[0][0] = Cell{0xDA, 9, 1};
  lines[1][1] = Cell{'z', 7, 0};
  presentLines(console.device, lines);
  EXPECT_FALSE(console.device.outputFailed);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(handleOf(console.device.output), &info));
  EXPECT_EQ(info.dwCursorPosition.X, info.srWindow.Left);
  EXPECT_EQ(info.dwCursorPosition.Y, info.srWindow.Top + 2) << "below the last line";
  // Two by two cells, row by row: index 0 is the corner in the first line and index 3 the 'z' in
  // the second. The corner's colours give 1 * 16 + 9 = 0x19.
  CHAR_INFO shown[4];
  SMALL_RECT region{info.srWindow.Left, info.srWindow.Top,
                    static_cast<SHORT>(info.srWindow.Left + 1),
                    static_cast<SHORT>(info.srWindow.Top + 1)};
  ASSERT_TRUE(::ReadConsoleOutputW(handleOf(console.device.output), shown, COORD{2, 2}, COORD{0, 0},
                                   &region));
  EXPECT_EQ(shown[0].Char.UnicodeChar, L'\u250c');
  EXPECT_EQ(shown[0].Attributes, 0x19);
  EXPECT_EQ(shown[3].Char.UnicodeChar, L'z');
  EXPECT_EQ(shown[3].Attributes, 0x07);
}

TEST(WinPipeDevice, WaitsReadsAndEnds) {
  Pipe input;
  Pipe output;
  TerminalDevice device;
  // Pipes need no console, so this test runs without REQUIRE_CONSOLE and opens the device
  // directly.
  ASSERT_TRUE(openDevice(device, input.readEnd, output.writeEnd));
  EXPECT_FALSE(device.inputIsTerminal);
  EXPECT_FALSE(device.outputIsTerminal());
  EXPECT_EQ(deviceSize(device).columns, 0);
  std::vector<KeyEvent> keys;
  // An empty pipe whose write end is still open is a timeout, not the end of input; the end comes
  // only after closeWrite below.
  EXPECT_EQ(readKeys(device, keys, 30), DeviceWait::kTimedOut);
  EXPECT_EQ(waitForInput(device, 30), DeviceWait::kTimedOut);
  // Four bytes that make two keys: '5', and the escape sequence ESC [ A, which is the Up arrow.
  ASSERT_TRUE(input.write("5\x1b[A"));
  EXPECT_EQ(waitForInput(device, 1000), DeviceWait::kInput);
  EXPECT_EQ(waitForInput(device, 0), DeviceWait::kInput) << "waiting reads nothing";
  EXPECT_EQ(readKeys(device, keys, -1), DeviceWait::kInput);
  EXPECT_EQ(keys, (std::vector<KeyEvent>{characterKey('5'), scanKey(kScanUp)}))
      << "a pipe's bytes are decoded as a terminal's";
  input.closeWrite();
  EXPECT_EQ(readKeys(device, keys, 1000), DeviceWait::kEnded);
  EXPECT_TRUE(device.inputEnded);
  // Bytes leave as they are: no CR is added before a line feed.
  writeDevice(device, "a\nb\r\n\x1a\xff");
  // The device is closed before readAll, which closes the write end itself and then reads to the
  // end. The bytes include 0x1A and 0xFF, which must pass through like the rest.
  closeDevice(device);
  EXPECT_EQ(output.readAll(), "a\nb\r\n\x1a\xff");
}

}  // namespace
}  // namespace pw
