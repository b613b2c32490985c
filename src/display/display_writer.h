// Turns one level's rows into its two display files, colour (.CLR) and plain (.BBS),
// and replaces the old files safely.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/file_system.h"
#include "display/area_table.h"
#include "display/rows.h"

namespace pw {

inline constexpr std::string_view kShadeColour = "\x1b[1;34;40m";
inline constexpr std::string_view kShadowColour = "\x1b[0;30;40m";
inline constexpr std::string_view kResetColour = "\x1b[0;37;40m";

// The whole content of one display file: colour form when `colour`, else plain.
std::string renderDisplayFile(const AreaSpec& spec, std::string_view menuTitle,
                              const std::vector<DisplayRow>& rows, bool colour);

// True when `level` can stand in a file name: no separator, NUL or other control
// byte, and the name stays inside the display directory.
bool isUsableLevelName(std::string_view level);

struct DisplayWriteResult {
  bool levelUnusable = false;     // no file written: the level text cannot be a file name
  std::vector<FsError> failures;  // each display file that could not be written
};

// Writes `displayPath`/<prefix><level>.CLR, then .BBS. A failed file does not stop the
// other one; every failure is in the result. `displayNames`, when given, is the display
// directory as listDirectory read it before the run, so an old file whose name differs
// only in case is found without reading the directory again for every file; the names
// of the files written are added to it.
DisplayWriteResult writeDisplayFiles(const AreaSpec& spec, const std::string& displayPath,
                                     std::string_view level, std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows,
                                     std::vector<std::string>* displayNames = nullptr);

}  // namespace pw
