// Whether a BBS running under DOS (DOSBox, NTVDM) can open a display file by the name
// it asks for: at most 8 characters, a dot and 3, upper case, none that DOS refuses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pw {

// Most characters of a DOS file name before its dot.
inline constexpr std::size_t kDosBaseLength = 8;

// `fileName` as DOS names it: ASCII letters in upper case, all else as it is.
std::string dosName(std::string_view fileName);

// Why a BBS under DOS cannot open `fileName` (a display file's name, with its 3-letter
// extension) by the name it asks for: a name longer than 8 characters before the dot,
// which DOS looks for under its first 8 ("is looked for as SOP00000.CLR"), or a
// character DOS refuses in a name (named). Nothing when DOS can open it.
std::optional<std::string> dosNameProblem(std::string_view fileName);

}  // namespace pw
