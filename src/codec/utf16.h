// UTF-16, the form Windows keeps names in, and the program's own form of text, UTF-8:
// both ways without loss, so every name Windows allows comes back as it was.
#pragma once

#include <string>
#include <string_view>

namespace pw {

// `units` as UTF-8. A surrogate pair is one code point; an unpaired surrogate (which a
// Windows name may hold) is kept as the three bytes of its own value, so that
// utf16FromUtf8 gives it back.
std::string utf8FromUtf16(std::u16string_view units);

// `text` (UTF-8, unpaired surrogates in the form above included) as UTF-16. A byte that
// starts no well-formed sequence becomes U+FFFD.
std::u16string utf16FromUtf8(std::string_view text);

}  // namespace pw
