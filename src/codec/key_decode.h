// Turning the bytes a terminal (or a pipe) sends into keys: a byte or a UTF-8 character
// becomes a character key, an escape sequence of a key without a character becomes that
// key with the PC keyboard's scan code for it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codec/key_event.h"

namespace pw {

struct DecodedKey {
  std::optional<KeyEvent> key;  // none for a sequence that is no key of the PC
  std::size_t length = 0;       // bytes of the input taken; 0 when more are needed
  bool needsMore = false;       // the input so far begins a sequence or a character
};

// Decodes the key at the start of `bytes` (not empty). `utf8`: the terminal sends
// UTF-8, so a character that code page 437 holds becomes its byte (one it does not
// hold becomes '?'); otherwise every byte is a key of its own. With `final` false, a
// prefix that may still grow into a sequence or character reports `needsMore`; with
// `final` true (no byte came within the escape wait, or the input ended), it is taken
// as it stands: a lone Escape is the key 0x1B, a cut character is '?'. Escape followed
// at once by a digit or letter is that Alt key (no character, its scan code), as a PC has
// it; ESC O stays the start of a sequence. Never fails.
DecodedKey decodeKey(std::string_view bytes, bool utf8, bool final);

// Moves the keys at the front of `bytes` to `keys` and erases the bytes they took; with
// `final` false a begun sequence or character is left in `bytes` for more to come.
void takeKeys(std::string& bytes, std::vector<KeyEvent>& keys, bool utf8, bool final);

}  // namespace pw
