// Turns one level's rows into its two display files, colour (.CLR) and plain (.BBS),
// and replaces the old files safely.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/area_table.h"
#include "display/rows.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

inline constexpr std::string_view kShadeColour = "\x1b[1;34;40m";
inline constexpr std::string_view kShadowColour = "\x1b[0;30;40m";
inline constexpr std::string_view kResetColour = "\x1b[0;37;40m";

// The whole content of one display file: colour form when `colour`, else plain.
std::string renderDisplayFile(const AreaSpec& spec, std::string_view menuTitle,
                              const std::vector<DisplayRow>& rows, bool colour);

// How many of `rows` the files show: all of them in Doors; in a command area they end
// before the first row that repeats the one before it.
std::size_t writtenRowCount(const AreaSpec& spec, const std::vector<DisplayRow>& rows);

// True when `level` can stand in a file name: not empty, no separator, NUL or other
// control byte, none of the characters the host refuses in a name, and the name stays
// inside the display directory.
bool isUsableLevelName(std::string_view level);

// The names of one level's two display files: <prefix><level>.CLR and .BBS.
struct DisplayFileNames {
  std::string colour;
  std::string plain;
};

// The display file names of `level` in the area. Fails, naming the file stem, when the
// level text cannot be part of a file name (isUsableLevelName) or the names would be
// longer than a file system takes.
Result<DisplayFileNames> displayFileNames(const AreaSpec& spec, std::string_view level);

// Writes the level's .CLR, then its .BBS, into the directory of `listing` (read once
// by the run with listDirectory), each replacing an old file whose name matches
// ignoring case; the names written are added to `listing`. Fails, writing nothing,
// when displayFileNames does. A file that cannot be written does not stop the other:
// each is a Warning naming the display file and the system's reason.
Result<std::vector<Warning>> writeDisplayFiles(const AreaSpec& spec, DirectoryListing& listing,
                                               std::string_view level, std::string_view menuTitle,
                                               const std::vector<DisplayRow>& rows);

}  // namespace pw
