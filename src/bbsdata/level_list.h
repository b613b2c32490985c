// The security levels of DAILYLMT.DAT and the one rule that turns a level text into a number.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/cleaner.h"
#include "bbsdata/field_reader.h"
#include "codec/fixed_names.h"
#include "platform/result.h"

namespace pw {

inline constexpr std::size_t kMaxLevels = 100;

struct LevelList {
  std::vector<std::string> levels;  // level texts in file order, 1 to kMaxLevels of them
  std::size_t ignoredLines = 0;     // lines after the kMaxLevels-th, not read into the list
  bool lfLineEnds = false;          // a line read holds an LF not after a CR: it ends in LF alone
};

// The numeric value of a level text or of a required level; 0 when it holds no number.
// Leading blanks, tabs and LFs are skipped; then an optional sign, digits with at most
// one point, and an optional exponent after E, e, D or d. Only the first 18 digits are
// read, leading zeros among them (so "000000000000000000123" is 0); a further digit
// before the point multiplies the value by 10 and one after it is dropped. A scale
// beyond 10^308 either way is dropped. The result is a double: a decimal integer of up
// to 15 digits gives exactly that integer, but texts that differ only past the 15th to
// 17th significant digit may give the same value.
double levelValue(std::string_view text);

// How levelValue reads a level text: its value, whether it holds a digit, and whether
// the number runs to the text's end (blanks after it aside), as in "10", " 10 ", "10.0",
// "1E1" and "-1" but not "2S5" (read as 2) or "abc" (no digit, 0).
struct LevelReading {
  double value = 0.0;
  bool hasDigit = false;
  bool whole = false;
};
LevelReading readLevel(std::string_view text);

// The level text of one DAILYLMT.DAT line: everything before its first comma.
std::string levelTextOf(std::string_view line);

// Reads the level list from `reader` (the lines of DAILYLMT.DAT): one level per line,
// at least one; the lines after the kMaxLevels-th are only counted, in `ignoredLines`.
// When `knownLines` gives the data's line count, the lines past the kMaxLevels-th are
// not read at all.
LevelList readLevelList(FieldReader& reader, std::optional<std::size_t> knownLines = {});

// Reads the level list from `name` (DAILYLMT.DAT as found) in the BBS directory `dir` as the
// cleaning leaves it, whether or not it could be cleaned in place (doubled CRs made one as they are
// read, the data ended at its first Ctrl-Z); `knownLines` as for readLevelList (the line count the
// cleaning gave). Fails when the file cannot be opened or a read fails.
Result<LevelList> readLevelFile(const Directory& dir, std::string_view name,
                                std::optional<std::size_t> knownLines = {});

}  // namespace pw
