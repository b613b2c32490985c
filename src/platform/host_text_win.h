// Windows' UTF-16 names and the program's own text for them, both ways; for the
// platform's Windows files only.
#pragma once

#include <string>
#include <string_view>

namespace pw {

// `wide` in the program's text.
std::string programText(std::wstring_view wide);

// The program's `text` as Windows takes it.
std::wstring systemText(std::string_view text);

}  // namespace pw
