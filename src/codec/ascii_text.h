// ASCII case folding and the shortening of texts with "...", for names and messages:
// written once for every module.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pw {

// `c` in lower (upper) case when it is an ASCII letter; any other byte as it is.
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// `text` with its ASCII letters in upper case, every other byte as it is.
std::string asciiUpper(std::string_view text);

// True when `a` and `b` are the same bytes but for the case of ASCII letters.
bool equalIgnoringAsciiCase(std::string_view a, std::string_view b);

// `text` cut to `width` characters, its end replaced by "..." when it is longer (only
// dots when `width` leaves no room for more).
std::string shortened(std::string_view text, std::size_t width);

// `path` cut to `width` characters from its start, "..." standing for what was cut, so
// that its file name stays.
std::string shortenedPath(std::string_view path, std::size_t width);

}  // namespace pw
