// A key as the PC's keyboard gives it, which both hosts' devices hand the console: a
// character as its code page 437 byte, or a key without one and its scan code.
#pragma once

#include <string>

namespace pw {

struct KeyEvent {
  bool hasCharacter = true;
  unsigned char code = 0;  // the character's byte, or the scan code of a key without one
  bool operator==(const KeyEvent&) const = default;
};

inline constexpr KeyEvent characterKey(unsigned char ch) {
  return KeyEvent{true, ch};
}
inline constexpr KeyEvent scanKey(unsigned char code) {
  return KeyEvent{false, code};
}

// The key as text: its character alone, or 0x00 and its scan code.
inline std::string keyText(const KeyEvent& key) {
  if (key.hasCharacter) return std::string(1, static_cast<char>(key.code));
  return std::string{'\0', static_cast<char>(key.code)};
}

// Scan codes of keys without a character, as the PC's BIOS gives them.
inline constexpr unsigned char kScanF1 = 0x3B;  // F1-F10 are 0x3B-0x44
inline constexpr unsigned char kScanF11 = 0x85;
inline constexpr unsigned char kScanF12 = 0x86;
inline constexpr unsigned char kScanHome = 0x47;
inline constexpr unsigned char kScanUp = 0x48;
inline constexpr unsigned char kScanPageUp = 0x49;
inline constexpr unsigned char kScanLeft = 0x4B;
inline constexpr unsigned char kScanRight = 0x4D;
inline constexpr unsigned char kScanEnd = 0x4F;
inline constexpr unsigned char kScanDown = 0x50;
inline constexpr unsigned char kScanPageDown = 0x51;
inline constexpr unsigned char kScanInsert = 0x52;
inline constexpr unsigned char kScanDelete = 0x53;
inline constexpr unsigned char kScanShiftTab = 0x0F;
inline constexpr unsigned char kScanKeypadCentre = 0x4C;  // keypad 5 without Num Lock
inline constexpr unsigned char kScanCtrlAt = 0x03;        // Ctrl-@, which a terminal sends as NUL
inline constexpr unsigned char kScanAlt1 = 0x78;          // Alt-1 to Alt-9 are 0x78-0x80
inline constexpr unsigned char kScanAlt0 = 0x81;
inline constexpr unsigned char kScanAltMinus = 0x82;
inline constexpr unsigned char kScanAltEquals = 0x83;
inline constexpr unsigned char kScanAltQ = 0x10;  // Alt-Q to Alt-P: 0x10-0x19
inline constexpr unsigned char kScanAltA = 0x1E;  // Alt-A to Alt-L: 0x1E-0x26
inline constexpr unsigned char kScanAltZ = 0x2C;  // Alt-Z to Alt-M: 0x2C-0x32

inline constexpr unsigned char kEscapeCharacter = 0x1B;

}  // namespace pw
