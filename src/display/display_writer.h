// Turns one level's rows into its two display files, colour (.CLR) and plain (.BBS),
// and replaces the old files safely.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "display/area_table.h"
#include "display/art.h"
#include "display/rows.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

inline constexpr std::string_view kShadeColour = "\x1b[1;34;40m";
inline constexpr std::string_view kShadowColour = "\x1b[0;30;40m";
inline constexpr std::string_view kResetColour = "\x1b[0;37;40m";

// The whole content of one display file: colour form when `colour`, else plain; the
// area's header after the lead line and its footer after the last line, when it has them.
std::string renderDisplayFile(const AreaSpec& spec, std::string_view menuTitle,
                              const std::vector<DisplayRow>& rows, bool colour,
                              const AreaArt& art = {});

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

// How a display file on disk stands against the bytes the writer would write now.
enum class DisplayFileState {
  kUpToDate,    // it holds exactly those bytes
  kReadOnly,    // it differs, but the sysop marked it read-only to keep a hand-made menu:
                // never replaced
  kOutOfDate,   // it holds other bytes
  kMissing,     // no file of that name
  kUnreadable,  // it is there but could not be read (`problem` says why)
};

// True for a file that a run leaves as it is.
inline bool isCurrent(DisplayFileState state) {
  return state == DisplayFileState::kUpToDate || state == DisplayFileState::kReadOnly;
}

// One display file of a level: where it is, what it should hold and how it stands.
struct DisplayFileCheck {
  std::string name;   // as found in the listing (the name on disk, whatever its case)
  std::string path;   // the name in the display directory, for messages
  std::string bytes;  // what the writer would write
  DisplayFileState state = DisplayFileState::kMissing;
  std::optional<Error> problem;  // why an unreadable file could not be read
  // What stood under the name when it was checked (nothing: empty), when it could be
  // looked at: a file another program puts or changes there afterwards is kept.
  std::optional<FileStamp> seen;
  bool looked = false;
};

struct LevelFilesCheck {
  DisplayFileCheck colour;
  DisplayFileCheck plain;
};

// Tells, for one level, how each of its two files in `dir` (listed in `listing`) stands
// against what the writer would write from `rows` and `menuTitle`. Each file is read at
// most once, in pieces, and only when its size is right.
// Fails, reading nothing, when displayFileNames does.
Result<LevelFilesCheck> checkDisplayFiles(const AreaSpec& spec, const Directory& dir,
                                          const DirectoryListing& listing, std::string_view level,
                                          std::string_view menuTitle,
                                          const std::vector<DisplayRow>& rows,
                                          const AreaArt& art = {});

// What writing display files did: each file was written (its new bytes on the disk
// under its name), is waiting in a batch for its sync and its name, was found up to
// date, kept because it is read-only and differs (named in `keptReadOnly`), or failed
// with a Warning naming the display file and the system's reason; the old file is then
// kept.
struct LevelWrite {
  std::size_t written = 0;
  std::size_t waiting = 0;
  std::size_t upToDate = 0;
  std::vector<std::string> keptReadOnly;
  // Another program put or changed the file after the check: it was kept as it is and
  // the run's copy dropped.
  std::vector<std::string> changedMeanwhile;
  std::vector<Warning> failures;
  // Written, but the old file's extended attributes (its ACL entries) were not all kept.
  std::vector<Warning> attributesNotKept;
  // Written, but the display directory could not be synced after the names were given:
  // the new files may not survive a power cut (the directory and the system's reason).
  std::optional<Warning> notDurable;
};

// A display file whose new bytes are written and which waits, without a name, for the
// one sync of its batch.
struct WaitingDisplayFile {
  ReplacementFile file;
  std::string path;  // the name it is to take, as the directory lists it, in the directory
};

// The new display files of one area: written one level after another, then put on the
// disk in one sync, then given their names, then the directory synced once. Files that
// still wait when the batch goes are given up: the old files stay.
struct DisplayBatch {
  std::vector<WaitingDisplayFile> files;
  bool named = false;  // a file of the batch's run took its name: the directory is to be synced
  // The most files it holds open at once; when full, or when no more files can be
  // opened, its files are put in place and a new batch begins.
  std::size_t capacity = kManyFiles;
};

// The capacity of a batch begun now: the files the process may still open, less a few
// for the run's other files (locks, listings, the art, a BBS file); at least 1.
std::size_t batchCapacityNow();

// Writes the level's .CLR, then its .BBS, into `dir` (listed once by the run in
// `listing`), each replacing an old file whose name matches
// ignoring case; the names written are added to `listing`. A file that already holds
// the new bytes, or is read-only, is left as it is: nothing is written, synced, renamed
// or linked for it. A new file that can wait unnamed (waitsUnnamed) joins `batch`, for
// placeDisplayFiles; any other is synced and given its name at once. Fails, touching
// nothing, when displayFileNames does. A file that cannot be written does not stop the
// other.
Result<LevelWrite> writeDisplayFiles(const AreaSpec& spec, const Directory& dir,
                                     DirectoryListing& listing, std::string_view level,
                                     std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows, DisplayBatch& batch,
                                     const AreaArt& art = {});

// Puts the files waiting in `batch` in place in `dir`, where they were begun: their bytes
// on the disk in one step (syncReplacements), then each its name, then one sync of the
// directory when a name was given. A file whose sync or naming failed is told in
// `failures` and its old file kept. The batch is empty afterwards.
LevelWrite placeDisplayFiles(const Directory& dir, DisplayBatch& batch);

// writeDisplayFiles for one level alone: its files are on the disk under their names
// (or failed) when it returns.
Result<LevelWrite> writeDisplayFiles(const AreaSpec& spec, const Directory& dir,
                                     DirectoryListing& listing, std::string_view level,
                                     std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows, const AreaArt& art = {});

}  // namespace pw
