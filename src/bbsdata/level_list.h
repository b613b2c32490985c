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

// Finds DAILYLMT.DAT in `bbsPath` (exact name, else ignoring case), cleans it through
// DAILYLMT.NEW and reads it. Prints nothing. A failed cleaning is passed on and the file
// is read as it is; a file that cannot be opened or read gives `readFailure` and the
// list of an empty file (one empty level).
LevelListLoad loadLevelList(const std::string& bbsPath);

// The two steps of loadLevelList, for a caller that shows progress between them:
// the cleaning (its failure, if any), then the reading of the file as it then stands
// (`cleanFailure` left empty).
std::optional<FsError> cleanLevelFile(const std::string& bbsPath);
LevelListLoad readLevelFile(const std::string& bbsPath);

}  // namespace pw
