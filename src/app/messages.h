// Texts that more than one screen of the shell shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "app/told_again.h"
#include "bbsdata/notice.h"
#include "bbsdata/work_lock.h"
#include "codec/ascii_text.h"
#include "console/console.h"
#include "display/area_table.h"
#include "platform/result.h"

namespace pw {

// The second line of the failure screens about the BBS's files.
inline constexpr std::string_view kCheckConfigLine =
    "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.";

// The second line of the failure screens about the display path and the BBS name.
inline constexpr std::string_view kSeeCfgLine =
    "Please check your PNLWRT.CFG file. See PNLWRT.DOC for details.";

// The widest text the program adds to a screen: one column short of the screen, so
// that no line wraps on its own.
inline constexpr std::size_t kMessageWidth = 79;

// A file name or path as the screen draws it: a UTF-8 one (every path on Windows, most
// on POSIX) in code page 437 cells, '?' for a character the code page lacks; bytes that
// are not UTF-8 (a DOS name) as they are.
std::string screenText(std::string_view hostText);

// The line under a failure screen that names what was tried and why it failed:
// "`path`: `reason`", the path named from the root (a cron log tells where it looked),
// cut from its start so that the line fits kMessageWidth.
std::string triedLine(std::string_view path, std::string_view reason);

// What to do when another program holds the file, or the system refuses access to it.
inline constexpr std::string_view kInUseAdviceLine =
    "Another program has this file open: close it, or wait for the node using it.";
inline constexpr std::string_view kAccessAdviceLine =
    "Access is refused: give the user that runs Panelwright the right to read it.";
inline constexpr std::string_view kNoDescriptorsAdviceLine =
    "Too many files are open: raise the limit on open files, then run again.";

// The line under a failure screen's first: kInUseAdviceLine, kAccessAdviceLine or
// kNoDescriptorsAdviceLine for a failure of those kinds, where PNLWRT.CFG is not the
// problem; otherwise `usual`.
std::string adviceLine(ErrorKind kind, std::string_view usual);

// Prints `text` as lines of at most kMessageWidth characters, broken between words (a
// word longer than a line is broken where it must be).
void printMessage(Console& console, std::string_view text);

// Prints the line of each notice, as printMessage does (remembered in `told` when it is
// given).
void printNotices(Console& console, const Notices& notices, ToldLines* told = nullptr);

// The failure screen of a menu definition file that is missing or cannot be read: the
// header, two empty rows, `message`, the advice for a failure of `kind` (adviceLine:
// the line that points to PNLWRT.CFG, unless the file is held or refused), and `tried`.
void menuFileFailure(Console& console, std::string_view message, ErrorKind kind,
                     std::string_view tried);

// The failure screen of the area's menu definition file, `path`: missing when `missing`
// (`problem` says what stands there), else unreadable for `problem`'s reason. The last
// line names `problem`'s path (the BBS directory, when its listing failed).
void menuFileFailure(Console& console, const AreaSpec& spec, const std::string& path, bool missing,
                     const Error& problem);

// While another copy of the program works on the BBS, and when waiting for it ends.
inline constexpr std::string_view kOtherCopyWaitingLine =
    "Another Panelwright is working on this BBS; waiting for it to finish...";
inline constexpr std::string_view kOtherCopyGaveUpLine =
    "Another Panelwright has been working on this BBS for a minute; gave up.";

// The failure screen after another copy held a lock for a minute.
void gaveUpFailure(Console& console);

// The failure screen of a lock file, `failure`, that could not be opened because no
// descriptor was left: the work stops rather than go on without its lock.
void lockFailure(Console& console, const Error& failure);

// The failure screen of the display directory, whose listing failed for `failure`.
void displayDirectoryFailure(Console& console, const Error& failure);

// A wait for another copy drawn on the console: its line (after ending the line
// `*openLine` says is left unfinished, which is then marked broken), the screen shown
// through every pause.
struct OpenLine {
  bool open = false;    // a line stands unfinished
  bool broken = false;  // lines were printed under it: it is to be written again
};
LockWait drawnLockWait(Console& console, OpenLine& openLine);

// Ends the line `openLine` says is unfinished (marking it broken), then prints `notices`
// (remembered in `told` when it is given).
void printNoticesUnder(Console& console, OpenLine& openLine, const Notices& notices,
                       ToldLines* told = nullptr);

}  // namespace pw
