// Key decoding for the xterm, VT220 and Linux-console forms of the PC's special keys.
#include "codec/key_decode.h"

#include <optional>

#include "codec/ascii_text.h"
#include "codec/cp437.h"

namespace pw {

namespace {

constexpr char kCsiIntroducer = '[';
constexpr char kSs3Introducer = 'O';
constexpr unsigned char kUnknownCharacter = '?';

DecodedKey needMore() {
  return DecodedKey{std::nullopt, 0, true};
}

// The Escape key itself: for a lone Escape, and for a prefix that no sequence can follow
// (the bytes after it are decoded as keys of their own).
DecodedKey escapeKey() {
  return DecodedKey{characterKey(kEscapeCharacter), 1, false};
}

// Keys told by the final byte of ESC [ or ESC O (xterm, also with a modifier parameter).
struct FinalByteKey {
  char finalByte;
  unsigned char code;
};
constexpr FinalByteKey kFinalByteKeys[] = {
    {'A', kScanUp},           {'B', kScanDown},   {'C', kScanRight},    {'D', kScanLeft},
    {'H', kScanHome},         {'F', kScanEnd},    {'P', kScanF1},       {'Q', kScanF1 + 1},
    {'R', kScanF1 + 2},       {'S', kScanF1 + 3}, {'Z', kScanShiftTab}, {'E', kScanKeypadCentre},
    {'G', kScanKeypadCentre},
};

// Keys told by the number of ESC [ number ~ (VT220; xterm and the Linux console share it;
// 7 and 8 are rxvt's Home and End).
struct TildeKey {
  int number;
  unsigned char code;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kScanHome},     {2, kScanInsert},  {3, kScanDelete},  {4, kScanEnd},     {5, kScanPageUp},
    {6, kScanPageDown}, {7, kScanHome},    {8, kScanEnd},     {11, kScanF1},     {12, kScanF1 + 1},
    {13, kScanF1 + 2},  {14, kScanF1 + 3}, {15, kScanF1 + 4}, {17, kScanF1 + 5}, {18, kScanF1 + 6},
    {19, kScanF1 + 7},  {20, kScanF1 + 8}, {21, kScanF1 + 9}, {23, kScanF11},    {24, kScanF12},
};

// The key of a sequence that ends in `finalByte` with first parameter `param` (0 if none).
std::optional<unsigned char> sequenceKey(char finalByte, int param) {
  if (finalByte == '~') {
    for (const TildeKey& key : kTildeKeys) {
      if (key.number == param) return key.code;
    }
    return std::nullopt;
  }
  for (const FinalByteKey& key : kFinalByteKeys) {
    if (key.finalByte == finalByte) return key.code;
  }
  return std::nullopt;
}

// ESC [ or ESC O, then parameter bytes, intermediate bytes and one final byte.
DecodedKey decodeSequence(std::string_view bytes, bool final) {
  const bool csi = bytes[1] == kCsiIntroducer;
  std::size_t i = 2;
  int firstParam = 0;
  bool inFirstParam = true;
  while (i < bytes.size() && bytes[i] >= 0x30 && bytes[i] <= 0x3F) {
    if (bytes[i] >= '0' && bytes[i] <= '9') {
      if (inFirstParam && firstParam < 1000) firstParam = firstParam * 10 + (bytes[i] - '0');
    } else {
      inFirstParam = false;
    }
    ++i;
  }
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x2F) ++i;
  if (i == bytes.size()) return final ? escapeKey() : needMore();
  const auto last = static_cast<unsigned char>(bytes[i]);
  if (last < 0x40 || last > 0x7E) return escapeKey();
  std::optional<unsigned char> code = sequenceKey(bytes[i], firstParam);
  if (!csi && bytes[i] == '~') code.reset();
  return DecodedKey{code ? std::optional<KeyEvent>(scanKey(*code)) : std::nullopt, i + 1, false};
}

// The scan code of Alt with `ch`, which a terminal sends as Escape and then `ch`: the
// digit row and the letters, as a PC keyboard has them.
std::optional<unsigned char> altScanCode(char ch) {
  static constexpr std::string_view kLetterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr unsigned char kRowStarts[] = {kScanAltQ, kScanAltA, kScanAltZ};
  if (ch >= '1' && ch <= '9') return static_cast<unsigned char>(kScanAlt1 + (ch - '1'));
  if (ch == '0') return kScanAlt0;
  const char lower = asciiLower(ch);
  for (std::size_t row = 0; row < 3; ++row) {
    const std::size_t at = kLetterRows[row].find(lower);
    if (at != std::string_view::npos && lower != '\0') {
      return static_cast<unsigned char>(kRowStarts[row] + at);
    }
  }
  return std::nullopt;
}

DecodedKey decodeEscape(std::string_view bytes, bool final) {
  if (bytes.size() == 1) return final ? escapeKey() : needMore();
  if (bytes[1] != kCsiIntroducer && bytes[1] != kSs3Introducer) {
    // Escape and a character at once is Alt with that key; an Escape on its own was
    // followed by nothing within the escape wait.
    if (std::optional<unsigned char> alt = altScanCode(bytes[1])) {
      return DecodedKey{scanKey(*alt), 2, false};
    }
    return escapeKey();
  }
  if (bytes.size() == 2) return final ? escapeKey() : needMore();
  // The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
  if (bytes[1] == kCsiIntroducer && bytes[2] == kCsiIntroducer) {
    if (bytes.size() == 3) return final ? escapeKey() : needMore();
    if (bytes[3] >= 'A' && bytes[3] <= 'E') {
      return DecodedKey{scanKey(static_cast<unsigned char>(kScanF1 + (bytes[3] - 'A'))), 4, false};
    }
    return escapeKey();
  }
  return decodeSequence(bytes, final);
}

DecodedKey decodeUtf8(std::string_view bytes, bool final) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t codePoint = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, codePoint = lead & 0x1Fu, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, codePoint = lead & 0x0Fu, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, codePoint = lead & 0x07u, least = 0x10000;
  } else {
    return DecodedKey{characterKey(kUnknownCharacter), 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      return final ? DecodedKey{characterKey(kUnknownCharacter), i, false} : needMore();
    }
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0u) != 0x80u) return DecodedKey{characterKey(kUnknownCharacter), i, false};
    codePoint = (codePoint << 6) | (next & 0x3Fu);
  }
  std::optional<unsigned char> ch;
  if (codePoint >= least) ch = unicodeToCp437(codePoint);
  return DecodedKey{characterKey(ch ? *ch : kUnknownCharacter), length, false};
}

}  // namespace

DecodedKey decodeKey(std::string_view bytes, bool utf8, bool final) {
  if (bytes.empty()) return needMore();
  const auto first = static_cast<unsigned char>(bytes[0]);
  if (first == kEscapeCharacter) return decodeEscape(bytes, final);
  if (first == 0) return DecodedKey{scanKey(kScanCtrlAt), 1, false};
  if (first < 0x80 || !utf8) return DecodedKey{characterKey(first), 1, false};
  return decodeUtf8(bytes, final);
}

void takeKeys(std::string& bytes, std::vector<KeyEvent>& keys, bool utf8, bool final) {
  std::size_t taken = 0;
  while (taken < bytes.size()) {
    const DecodedKey decoded = decodeKey(std::string_view(bytes).substr(taken), utf8, final);
    if (decoded.needsMore) break;
    taken += decoded.length;
    if (decoded.key) keys.push_back(*decoded.key);
  }
  bytes.erase(0, taken);
}

}  // namespace pw
