// The security levels of DAILYLMT.DAT and the one rule that turns a level text into a number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/field_reader.h"
#include "bbsdata/file_system.h"

namespace pw {

inline constexpr std::size_t kMaxLevels = 100;

struct LevelList {
  std::vector<std::string> levels;  // level texts in file order, 1 to kMaxLevels of them
  std::size_t ignoredLines = 0;     // lines after the kMaxLevels-th, not read into the list
};

// What start-up's level list stage gives back.
struct LevelListLoad {
  LevelList list;
  std::optional<FsError> cleanFailure;  // DAILYLMT.DAT could not be cleaned; read as it was
  std::optional<FsError> readFailure;   // DAILYLMT.DAT could not be opened: the list is unusable
};

// The numeric value of a level text or of a required level; 0 when it holds no number.
// Leading blanks, tabs and LFs are skipped; then an optional sign, digits with at most
// one point (the first 18 digits significant), and an optional exponent after E, e, D
// or d. A scale beyond 10^308 either way is dropped. A decimal integer of up to 15
// digits gives exactly that integer.
double levelValue(std::string_view text);

// The level text of one DAILYLMT.DAT line: everything before its first comma.
std::string levelTextOf(std::string_view line);

// Reads the level list from `reader` (the lines of DAILYLMT.DAT): one level per line,
// at least one; the lines after the kMaxLevels-th are only counted, in `ignoredLines`.
LevelList readLevelList(FieldReader& reader);

// The two steps of start-up's level list stage, which shows progress between them.
// Both find DAILYLMT.DAT in `bbsPath` (exact name, else ignoring case) and print nothing.

// Cleans the file through DAILYLMT.NEW; returns the failure, if any (the file is then as
// it was, or cleaned but not yet safely on disk when `fileReplaced`).
std::optional<FsError> cleanLevelFile(const std::string& bbsPath);

// Reads the file as it stands. A file that cannot be opened or read gives `readFailure`
// and the list of an empty file (one empty level). `cleanFailure` is left to the caller.
LevelListLoad readLevelFile(const std::string& bbsPath);

}  // namespace pw
