// What a run of one area would find and tell, found without writing: the notes on its
// levels' names and on its display files, as a list of values that the check, the run
// and the viewer's page all draw from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/menu_entry.h"
#include "display/area_table.h"
#include "display/art.h"
#include "platform/file_system.h"

namespace pw {

enum class NoteKind {
  // A display file a run would write:
  kMissing,          // not there
  kMenuFileChanged,  // differs, and the menu definition file changed after it was made
  kArtChanged,       // differs, and an art file (`detail`) changed after it was made
  kOutOfDate,        // differs for another cause (the BBS name, the program, a hand edit)
  kUnreadable,       // there, but could not be read (`detail` says why)
  // Told by a run, but a run writes nothing for them:
  kReadOnlyKept,      // read-only and differs: the sysop's own, kept as it is
  kMadeByNoLevel,     // has the area's prefix, but no level of the list makes it
  kLevelNamesNoFile,  // the level cannot stand in a file name: it has no menus
  kDosCannotOpen,     // a BBS under DOS cannot open the file by its name (`detail`: why)
  kCaseClash,         // the level's files are an earlier level's under DOS (`detail`: that level)
  // What the level's callers meet, which changes no status (`detail`: the note's text):
  kTallMenu,  // the .CLR is taller than a caller's 24 rows, so its top scrolls away
  kKeyClash,  // two commands the level sees show the same key
};

// One note: the display file (or, for a level's name, its .CLR) and its level.
struct FileNote {
  NoteKind kind = NoteKind::kMissing;
  std::string file;   // the file's name, as on disk when it is there
  std::string level;  // the level that makes it; empty for kMadeByNoLevel
  std::string detail;
};

// True for a note on a file that a run would write.
bool isOutOfDate(NoteKind kind);

// True for a note a run tells as a warning: all but the files it would write, the
// read-only files it keeps (a hand-made menu is meant to differ) and the notes on what
// callers meet.
bool isWarning(NoteKind kind);

// True for a note on what the level's callers meet: a tall menu, keys that clash.
bool isCallerNote(NoteKind kind);

// The line that tells `note` to the sysop, for the area `spec`.
std::string noteText(const FileNote& note, const AreaSpec& spec);

// The names of the levels so far, as DOS sees them, for the case-clash notes.
using DosNameOwners = std::map<std::string, std::string>;  // a .CLR's DOS name -> its level

// What keeps `level`'s display files from being made, or a BBS under DOS from opening
// them by the names it asks for: a level that names no file, a name DOS cannot open, a
// name that differs from an earlier level's (in `owners`) only in case.
std::optional<FileNote> levelNameNote(const AreaSpec& spec, const std::string& level,
                                      DosNameOwners& owners);

// The display files in `listing` that look made by the area (its prefix, a level of
// digits, .CLR or .BBS, in any case) but that none of `levels` makes.
std::vector<FileNote> filesOfNoLevel(const AreaSpec& spec, const DirectoryListing& listing,
                                     const std::vector<std::string>& levels);

// An area checked: every note in the order a run tells them (level by level, each
// level's notes on what its callers meet after those on its files, then the files no
// level makes), and the counts.
struct AreaCheck {
  std::vector<FileNote> notes;
  std::size_t files = 0;      // display files the levels make
  std::size_t outOfDate = 0;  // of them, the ones a run would write
};

// Checks the area's display files in `dir` (listed in `listing`) against what the writer would
// write from `entries`, `menuTitle` and each of `levels`. `menuFileTime` is the menu definition
// file's time of last change: a differing file older than it is blamed on it, else on the
// area's art (`art`, which every level's files hold) when older than that. Writes nothing.
AreaCheck checkArea(const AreaSpec& spec, const std::vector<MenuEntry>& entries,
                    const std::vector<std::string>& levels, std::string_view menuTitle,
                    const Directory& dir, const DirectoryListing& listing,
                    std::optional<std::int64_t> menuFileTime, const AreaArtRead& art = {});

}  // namespace pw
