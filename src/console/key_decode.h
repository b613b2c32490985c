// Turning the bytes a terminal sends into the console's keys: a byte or a UTF-8
// character becomes a one-byte key, an escape sequence of a key without a character
// becomes 0x00 and the PC keyboard's scan code for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pw {

// Scan codes that follow 0x00 for keys without a character.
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
inline constexpr unsigned char kScanAltQ = 0x10;  // Alt-Q to Alt-P: 0x10-0x19
inline constexpr unsigned char kScanAltA = 0x1E;  // Alt-A to Alt-L: 0x1E-0x26
inline constexpr unsigned char kScanAltZ = 0x2C;  // Alt-Z to Alt-M: 0x2C-0x32

struct DecodedKey {
  std::string key;         // the key; empty for a sequence that is no key of the PC
  std::size_t length = 0;  // bytes of the input taken; 0 when more are needed
  bool needsMore = false;  // the input so far begins a sequence or a character
};

// Decodes the key at the start of `bytes` (not empty). `utf8`: the terminal sends
// UTF-8, so a character that code page 437 holds becomes its byte (one it does not
// hold becomes '?'); otherwise every byte is a key of its own. With `final` false, a
// prefix that may still grow into a sequence or character reports `needsMore`; with
// `final` true (no byte came within the escape wait, or the input ended), it is taken
// as it stands: a lone Escape is the key 0x1B, a cut character is '?'. Escape followed
// at once by a digit or letter is that Alt key (0x00 and its scan code), as a PC has
// it; ESC O stays the start of a sequence. Never fails.
DecodedKey decodeKey(std::string_view bytes, bool utf8, bool final);

}  // namespace pw
