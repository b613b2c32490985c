// Windows' UTF-16 text and the program's two forms of it, both ways; for the platform's
// Windows files only. Paths are the program's text, UTF-8, which holds every name
// Windows allows; a file's name inside a held directory is a BBS name in code page
// 437, the DOS sysop's, as DOS programs on Windows see it.
#pragma once

#include <string>
#include <string_view>

namespace pw {

// `wide` in the program's text (UTF-8, unpaired surrogates kept), without loss.
std::string programText(std::wstring_view wide);

// The program's `text` as Windows takes it.
std::wstring systemText(std::string_view text);

// `wide` in code page 437; a character the code page lacks becomes '?' (no best-fit
// guesses, which could turn a name into another file's).
std::string cp437Text(std::wstring_view wide);

// Code page 437 `text` as Windows takes it.
std::wstring cp437Wide(std::string_view text);

}  // namespace pw
