// What the sysop is told beside the work itself, as values: every warning and note of
// the start-up, the cleanings, the locks, an area's menu file and its display files,
// each of one kind, made into its line by one function. Nothing here prints.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

enum class NoticeKind {
  // DAILYLMT.DAT:
  kNoLevels,           // holds no security level
  kLevelListedAgain,   // `level` stands `count` times
  kLevelLinesIgnored,  // `count` lines past the last level read
  kLfLineEnds,         // lines end in LF alone; `count` levels were read
  // The BBS name:
  kNameUnmapped,  // `count` characters code page 437 lacks
  kNameControls,  // `count` characters that would control a caller's terminal
  kNameCut,       // `count` characters, the first kMaxBbsName shown (`detail`): a note
  // A record of a menu definition file, or a line of DAILYLMT.DAT, that the BBS reads
  // otherwise than it is written (`detail`: the line that tells it, with file and line).
  kRecordWarning,
  // The cleaning of the BBS file `file`:
  kNotCleaned,                // failed (`detail`: why); the file was left as it was
  kChangedMeanwhile,          // saved by another program meanwhile; left as it is now
  kStillChanging,             // another program went on writing it; left as it is
  kOldNotRemoved,             // cleaned, but its old copy stays (`detail`: where, and why)
  kDroppedAfterMark,          // `count` bytes after its end-of-file mark dropped
  kCleanedNotDurable,         // cleaned, not yet safely on disk (`detail`: why)
  kCleanedAttributesNotKept,  // cleaned, but `detail`
  // A BBS file that needs cleaning but is never written (notes):
  kBbsFileIsLink,      // a link (`detail`: what it leads to, when known)
  kBbsFileIsReadOnly,  // read-only
  kBbsFileHasLinks,    // more than one name (hard links): `count` of them
  // A directory worked on without its lock: the lock file `file` could not be made.
  kLockNotMade,
  // A temporary file `file` a stopped run left could not be removed (`detail`: why).
  kLeftOverNotRemoved,
  // An area's menu file `file`: records past what the list holds (`count` of them).
  kCommandsIgnored,
  kDoorsIgnored,
  // An area's display file `file` of `level` that a run would write:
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
  kTallMenu,            // the .CLR is taller than a caller's 24 rows, so its top scrolls away
  kKeyClash,            // two commands show the same key (at `level` and the ones in `detail`)
  kCutText,             // a command's text is longer than its cell
  kUnhandledSequences,  // the sysop's own .CLR holds sequences the preview draws as nothing
  // The area's art file `file` (at `line`, 0: the whole file; `more` lines doing the same):
  kArtTooLarge,           // larger than its limit: left out
  kArtUnreadable,         // there, but could not be read (`detail` says why): left out
  kArtUtf8,               // valid UTF-8 with characters past ASCII
  kArtRowTooWide,         // a line wider than 80 columns (`detail`: its width)
  kArtRowReaches80,       // a line that writes the 80th column and ends there
  kArtClearInFooter,      // a footer clears the screen
  kArtClearAfterDrawing,  // a header clears the screen after it has drawn
  kArtIceColours,         // the drawing program's record asks for iCE colours: a note
  // What writing the display files did:
  kNotWritten,         // `file` could not be written (`detail`: the system's reason)
  kChangedWhileMade,   // another program put or changed `file` since the check: kept
  kAttributesNotKept,  // `file` was written, but `detail`
  kNotDurable,         // the files were written, not yet safely on disk (`detail`: why)
};

struct Notice {
  NoticeKind kind = NoticeKind::kMissing;
  std::string file;    // the file it is about: a name, as on disk when it is there
  std::string level;   // the security level it is about
  std::string detail;  // the reason, the other level, the link's target, the text
  std::uint64_t count = 0;
  std::size_t line = 0;  // the line of `file` it is about; 0: the whole file
  std::size_t more = 0;  // more lines of `file` that do the same
  // The area's names, for an area's notices (the area table's, which outlive it).
  std::string_view areaName;
  std::string_view sourceFile;
};

using Notices = std::vector<Notice>;

// A notice of `kind`, with no area.
Notice makeNotice(NoticeKind kind, std::string file = {}, std::string level = {},
                  std::string detail = {}, std::uint64_t count = 0);

// The line that tells `notice` to the sysop (printed broken between words to the
// screen's width).
std::string noticeText(const Notice& notice);

// True for a notice on a display file that a run would write.
bool isOutOfDate(NoticeKind kind);

// True for a notice on what a level's callers meet: a tall menu, keys that clash.
bool isCallerNote(NoticeKind kind);

// True for a notice that makes a run's status a warning: all but the files a run would
// write, the files it could not write (a status of their own), the BBS and display
// files kept as they are (a hand-kept file is meant to differ), the files no level
// makes (told every run until the sysop removes them) and the notes on what callers
// meet.
bool isWarning(NoticeKind kind);

// How many of `notices` are warnings.
int warningCount(const Notices& notices);

}  // namespace pw
