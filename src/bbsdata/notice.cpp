// The lines of every notice.
#include "bbsdata/notice.h"

#include <algorithm>
#include <utility>

#include "bbsdata/level_list.h"
#include "bbsdata/menu_entry.h"
#include "bbsdata/site_config.h"
#include "bbsdata/text_encoding.h"
#include "codec/ascii_text.h"

namespace pw {
namespace {

// Turns a notice, which is a kind plus the data it carries, into the one text shown for it, and
// sorts the kinds into out-of-date findings, notes about callers, and warnings. A notice is filled
// by makeNotice and by whoever sets its remaining fields, and only then read by noticeText. The
// kind alone picks the wording, so what `count` and `detail` stand for changes from kind to kind.
// The sorting functions look at nothing but the kind, and isWarning builds on the other two.
// Nothing here keeps state between calls.
constexpr std::size_t kFileWidth = 30;
// A level text is everything before a line's first comma and has no length limit of its own, so it
// is shortened before it goes into a sentence.
constexpr std::size_t kLevelWidth = 20;
constexpr std::size_t kLockPathWidth = 40;  // cut at its start: the lock file's name stays

// The level is shortened before the quotes go on, so the closing quote is there however long the
// level is.
std::string quoted(std::string_view level) {
  std::string out(1, '"');
  out += shortened(level, kLevelWidth);
  out += '"';
  return out;
}

// "N characters", or "1 character".
std::string characters(std::uint64_t count) {
  // Zero takes the plural: "0 characters".
  return std::to_string(count) + (count == 1 ? " character" : " characters");
}

// " (so do 3 more lines)", for a notice on the first of several lines.
std::string alsoOthers(const Notice& notice) {
  // With no further lines the result is empty, so callers append it unconditionally. Otherwise it
  // brings its own leading space, and the caller adds the full stop after it.
  if (notice.more == 0) return "";
  return " (so do " + std::to_string(notice.more) +
         (notice.more == 1 ? " more line)" : " more lines)");
}

// `kept` holds the number and its noun together, as in "24 doors"; `count` is the number of
// records left out, not the total.
std::string ignored(const Notice& notice, std::string_view kept) {
  return "Only the first " + std::string(kept) + " of " + std::string(notice.sourceFile) +
         " are used; " + std::to_string(notice.count) + " more records were ignored.";
}

}  // namespace

// The three texts have the same type, so swapped arguments still compile: the order is file,
// level, detail. Fields without a parameter, such as `line`, `more`, `sourceFile` and `areaName`,
// keep their defaults until the caller sets them.
Notice makeNotice(NoticeKind kind, std::string file, std::string level, std::string detail,
                  std::uint64_t count) {
  Notice notice;
  notice.kind = kind;
  notice.file = std::move(file);
  notice.level = std::move(level);
  notice.detail = std::move(detail);
  notice.count = count;
  return notice;
}

std::string noticeText(const Notice& notice) {
  // A display file's name, or a path: UTF-8 on Windows, drawn in code page 437.
  const std::string name = screenFormOfName(notice.file);
  // Shortening comes after the conversion, so the width applies to the text as drawn and not to
  // its UTF-8 bytes.
  const std::string file = shortened(name, kFileWidth);
  const std::string source(notice.sourceFile);
  const std::string where = notice.line == 0 ? name : name + " line " + std::to_string(notice.line);
  // There is no default case, so a compiler that checks enum switches can point out a kind added
  // without a text.
  switch (notice.kind) {
    case NoticeKind::kNoLevels:
      return "DAILYLMT.DAT holds no security level: no menus can be made from it.";
    case NoticeKind::kLevelListedAgain:
      // `count` is how often the level is listed in all, not the number of repeats: 2 gives
      // "twice", 3 gives "3 times".
      return "Security level " + quoted(notice.level) + " is listed " +
             (notice.count == 2 ? std::string("twice") : std::to_string(notice.count) + " times") +
             " in DAILYLMT.DAT; its menus are written once.";
    case NoticeKind::kLevelLinesIgnored:
      return "Only the first " + std::to_string(kMaxLevels) + " security levels are used; " +
             std::to_string(notice.count) + " more lines were ignored.";
    case NoticeKind::kLfLineEnds:
      // `count` is the number of levels read, not the number of lines ending in LF.
      return "DAILYLMT.DAT has lines that end in LF alone; the BBS needs CR LF. Only " +
             std::to_string(notice.count) +
             (notice.count == 1 ? " security level was read." : " security levels were read.");
    case NoticeKind::kNameUnmapped:
      return "The BBS name has " + characters(notice.count) +
             " that code page 437 lacks; the menus show \"?\" for each.";
    case NoticeKind::kNameControls:
      return "The BBS name has " + characters(notice.count) +
             " that would control the caller's terminal (ESC, BEL, ...); the menus show a "
             "space for each.";
    case NoticeKind::kNameCut:
      // `count` is the length of the whole name, while `detail` is the part already cut; no
      // cutting is done here.
      return "The BBS name has " + characters(notice.count) + "; the menus show its first " +
             std::to_string(kMaxBbsName) + ": \"" + notice.detail + "\".";
    case NoticeKind::kNotCleaned:
      return name + " could not be cleaned and was left as it was: " + notice.detail;
    case NoticeKind::kChangedMeanwhile:
      return name + " changed while it was being cleaned; it was left as it is now.";
    case NoticeKind::kStillChanging:
      return name +
             " was still being written by another program; it was left as it is and read as "
             "the cleaning would leave it.";
    case NoticeKind::kOldNotRemoved:
      return name + " was cleaned, but its old copy stays as " + notice.detail;
    case NoticeKind::kDroppedAfterMark:
      return name + " went on for " + std::to_string(notice.count) +
             (notice.count == 1 ? " byte" : " bytes") +
             " after its end-of-file mark (Ctrl-Z); the cleaning dropped them.";
    case NoticeKind::kCleanedNotDurable:
      return name + " was cleaned, but not yet safely on disk: " + notice.detail;
    case NoticeKind::kCleanedAttributesNotKept:
      return name + " was cleaned, but " + notice.detail;
    case NoticeKind::kChangedWhileMade:
      return name + " changed while the run was making it; it is kept as it is: run the " +
             std::string(notice.areaName) + " area again to replace it.";
    case NoticeKind::kBbsFileIsLink:
      // An empty `detail` means there is no link target to name, so the sentence goes without one.
      if (notice.detail.empty()) {
        return name + " is a link; it was read as cleaned and left as it is.";
      }
      return name + " is a link to " + notice.detail +
             "; it was read as cleaned and left as it is.";
    case NoticeKind::kBbsFileIsReadOnly:
      return name + " is read-only; it was read as cleaned and left as it is.";
    case NoticeKind::kBbsFileHasLinks:
      return name + " has " + std::to_string(notice.count) +
             " names (hard links); it was read as cleaned and left as it is.";
    case NoticeKind::kLockNotMade:
      return "Could not make " + shortenedPath(name, kLockPathWidth) +
             " to keep other copies out: " + notice.detail;
    case NoticeKind::kLeftOverNotRemoved:
      return name + ", left by a stopped run, could not be removed: " + notice.detail;
    case NoticeKind::kCommandsIgnored:
      // The filler takes one of the kMaxEntries places, so the limit told is 599.
      return ignored(notice, std::to_string(kMaxEntries - 1) + " commands");
    case NoticeKind::kDoorsIgnored:
      return ignored(notice, std::to_string(kMaxDoors) + " doors");
    case NoticeKind::kMissing:
      return file + " is missing.";
    case NoticeKind::kMenuFileChanged:
      return file + " is not what " + source + " now gives.";
    case NoticeKind::kArtChanged:
      // The source is named by `detail` here, where kMenuFileChanged takes it from `sourceFile`.
      return file + " is not what " + notice.detail + " now gives.";
    case NoticeKind::kOutOfDate:
      return file + " is out of date: run the " + std::string(notice.areaName) + " area again.";
    case NoticeKind::kUnreadable:
      return file + " could not be read: " + notice.detail;
    case NoticeKind::kReadOnlyKept:
      return file + " is read-only and differs from what " + source +
             " now gives; it is kept as it is.";
    case NoticeKind::kMadeByNoLevel:
      return file + " is made by no security level of DAILYLMT.DAT.";
    case NoticeKind::kLevelNamesNoFile:
      return "Security level \"" + shortened(notice.level, kLevelWidth) +
             "\" cannot be used in a file name; it has no menus.";
    case NoticeKind::kDosCannotOpen:
      return "Security level " + quoted(notice.level) + " writes " + file +
             ", which a BBS under DOS cannot open: " + notice.detail + ".";
    case NoticeKind::kCaseClash:
      // `level` is the one whose menus remain and `detail` the one whose menus were replaced;
      // swapping them would tell the sysop the opposite. The upper-case name shows the single file
      // both become under DOS.
      return "Security levels " + quoted(notice.detail) + " and " + quoted(notice.level) +
             " both write " + asciiUpper(file) +
             " and .BBS to a BBS under DOS, which ignores case: the menus of " +
             quoted(notice.level) + " took the place of the others.";
    // These kinds bring their finished sentence in `detail`, so an empty `detail` gives an empty
    // notice.
    case NoticeKind::kRecordWarning:
    case NoticeKind::kTallMenu:
    case NoticeKind::kKeyClash:
    case NoticeKind::kCutText:
    case NoticeKind::kUnhandledSequences:
      return notice.detail;
    case NoticeKind::kArtTooLarge:
      return name + " is larger than 64 KiB: it is left out of the menus.";
    case NoticeKind::kArtUnreadable:
      return name + " could not be read (" + notice.detail + "): it is left out of the menus.";
    case NoticeKind::kArtUtf8:
      return where +
             " is UTF-8 text, which callers' code page 437 terminals show garbled: save it "
             "in code page 437.";
    case NoticeKind::kArtRowTooWide:
      return where + " is " + notice.detail +
             " columns wide: a caller's 80-column terminal wraps it onto the next row" +
             alsoOthers(notice) + ".";
    case NoticeKind::kArtRowReaches80:
      return where +
             " writes the 80th column: a caller's terminal wraps there at once, and the line "
             "end adds an empty row" +
             alsoOthers(notice) + ".";
    case NoticeKind::kArtClearInFooter:
      return where + " clears the screen: callers lose the menu above it.";
    case NoticeKind::kArtClearAfterDrawing:
      return where + " clears the screen after the header has drawn: callers lose what it drew.";
    case NoticeKind::kArtIceColours:
      return name +
             " asks for iCE colours: callers whose terminals lack them see its bright "
             "backgrounds blink.";
    case NoticeKind::kNotWritten:
      return "Could not write " + file + ": " + notice.detail;
    case NoticeKind::kAttributesNotKept:
      return file + " was written, but " + notice.detail;
    case NoticeKind::kNotDurable:
      return "The display files were written, but not yet safely on disk: " + notice.detail;
  }
  // Reached only by a value that matches no case; the text is then empty.
  return {};
}

// A file that cannot be read counts as out of date, just as a missing one does. A kind listed here
// is thereby no warning.
bool isOutOfDate(NoticeKind kind) {
  return kind == NoticeKind::kMissing || kind == NoticeKind::kMenuFileChanged ||
         kind == NoticeKind::kArtChanged || kind == NoticeKind::kOutOfDate ||
         kind == NoticeKind::kUnreadable;
}

// kRecordWarning also takes its text from `detail` but is not listed, so it counts as a warning.
bool isCallerNote(NoticeKind kind) {
  return kind == NoticeKind::kTallMenu || kind == NoticeKind::kKeyClash ||
         kind == NoticeKind::kCutText || kind == NoticeKind::kUnhandledSequences;
}

// A new kind counts as a warning unless it is added to this list or to one of the two functions
// above.
bool isWarning(NoticeKind kind) {
  switch (kind) {
    case NoticeKind::kBbsFileIsLink:
    case NoticeKind::kBbsFileIsReadOnly:
    case NoticeKind::kBbsFileHasLinks:
    case NoticeKind::kReadOnlyKept:
    case NoticeKind::kMadeByNoLevel:
    case NoticeKind::kNameCut:
    case NoticeKind::kNotWritten:
    case NoticeKind::kArtIceColours:
      // These kinds are in none of the three groups: they still have a text but do not raise
      // warningCount.
      return false;
    default:
      // For example, kLockNotMade gives true, while kMissing gives false through isOutOfDate and
      // kTallMenu through isCallerNote.
      return !isOutOfDate(kind) && !isCallerNote(kind);
  }
}

// Counts notices, not distinct kinds: two of the same kind add 2, while one notice that speaks for
// several lines through `more` adds 1.
int warningCount(const Notices& notices) {
  return static_cast<int>(std::count_if(notices.begin(), notices.end(),
                                        [](const Notice& n) { return isWarning(n.kind); }));
}

}  // namespace pw
