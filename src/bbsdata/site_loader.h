// The one reading of a BBS for every program and mode: PNLWRT.CFG found and read, the
// two directories it names, the BBS name as the menus show it and the level list, with
// what the sysop should be told as values. Nothing here prints.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/level_list.h"
#include "bbsdata/notice.h"
#include "bbsdata/site_config.h"
#include "bbsdata/work_lock.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

// Where PNLWRT.CFG is taken from.
struct ConfigSource {
  std::string file;        // given on the command line: this file and nothing else
  std::string workDir;     // otherwise PNLWRT.CFG here,
  std::string programDir;  // then beside the program (empty: nowhere else)
};

// The check of the reading that failed, in the order they are made.
enum class SiteCheck {
  kConfigFile,     // no PNLWRT.CFG could be read
  kBbsPath,        // line 1 names no directory
  kLevelFile,      // DAILYLMT.DAT is not a file there
  kLevelFileRead,  // DAILYLMT.DAT could not be read
  kDisplayPath,    // line 2 names no directory
  kBbsName,        // line 3 is empty
};

// A failed check and what was tried: every PNLWRT.CFG looked for, or the one path (or
// line of PNLWRT.CFG) that failed with its reason.
struct SiteFailure {
  SiteCheck check = SiteCheck::kConfigFile;
  std::vector<Error> tried;
};

// The first part of the reading: PNLWRT.CFG and the BBS directory with its level file,
// everything that comes before DAILYLMT.DAT is cleaned.
struct SiteLocation {
  SiteConfig config;       // bbsPath taken from the file's directory; displayPath and
                           // bbsName still as the file has them
  std::string configFile;  // the PNLWRT.CFG read
  std::string configDir;   // its directory for relative paths; empty: the current one
  Directory bbsDir;        // bbsPath, held from here to the end
  std::string levelName;   // DAILYLMT.DAT as found in bbsDir
  std::string levelFile;   // its path, for messages
};

struct LocatedSite {
  std::optional<SiteFailure> failure;
  SiteLocation location;
};

// Finds and reads PNLWRT.CFG (the file given, or the one in `workDir`, else the one
// beside the program; a file there that cannot be read is not passed over), takes one
// trailing separator off line 1 and checks that it names a directory holding
// DAILYLMT.DAT; the BBS directory is opened then, its path's links followed this once.
// Relative paths are taken from the directory of a PNLWRT.CFG found
// beside the program or given, else from `workDir`.
LocatedSite locateSite(const ConfigSource& source);

// Everything the sysop is told about the BBS's own files and the BBS name, in the
// order it is told.
struct SiteWarnings {
  Notices levels;  // about DAILYLMT.DAT
  Notices name;    // about the BBS name (told after the display path)
};

// The whole reading.
struct Site {
  SiteConfig config;  // both paths checked; bbsName in code page 437, cut to kMaxBbsName
  std::string configFile;
  // The two directories, held open from the reading to the end of the program: every
  // file in them is read and written through these.
  Directory bbsDir;
  Directory displayDir;
  // The levels to make menus for, in file order: a blank level (an empty line) left
  // out, a level listed again kept once.
  LevelList levels;
  SiteWarnings warnings;
};

struct LoadedSite {
  std::optional<SiteFailure> failure;  // the reading stopped at this check
  Site site;                           // as far as it got
};

// The rest of the reading, after DAILYLMT.DAT was cleaned (or not, for a reading that
// writes nothing: the file is read as the cleaning would leave it): the level list
// (`knownLines` as for readLevelFile), the display path (opened and held), the BBS name.
LoadedSite readSite(SiteLocation location, std::optional<std::size_t> knownLines = {});

// What a program's start is told while it reads the site, each when it happens: the
// waits for the BBS directory's lock and the lock's notices, PNLWRT.CFG read, DAILYLMT.DAT
// about to be read (after its cleaning) and read. Any left empty is not called.
struct SiteProgress {
  LockWait wait;
  std::function<void(const Notices&)> told;
  std::function<void()> configRead;
  std::function<void()> levelsReading;
  std::function<void()> levelsRead;
};

// The reading at a program's start, with DAILYLMT.DAT's cleaning.
struct StartedSite {
  std::optional<SiteFailure> failure;  // the reading stopped at this check
  bool gaveUp = false;                 // another copy held the BBS directory for a minute
  std::optional<Error> lockFailed;     // its lock could not be made (no descriptor left)
  Site site;                           // as far as it got
  Notices cleaning;  // the cleaning's notes and warnings (a reading that cleans nothing: those
                     // it would give), told before the site's own
};

// locateSite, then DAILYLMT.DAT cleaned when `clean` (cleanBbsFile: under the BBS
// directory's lock, when it must be written), else read as the cleaning would leave it,
// then readSite. Never fails: a failure is in the result.
StartedSite startSite(const ConfigSource& source, bool clean, const SiteProgress& progress = {});

// locateSite and readSite, for readers that clean nothing.
LoadedSite loadSite(const ConfigSource& source);

// loadSite for a reader that shows no failure screen: the site, or the failure of the
// last place tried (PNLWRT.CFG "could not be read" when nothing was tried).
Result<Site> loadSiteOrError(const ConfigSource& source);

// Why `name` in `dir` is not an existing file (a link to one counts): its path, the
// system's reason (or what stands there instead) and the kind of the failure to look at
// it. None when it is one.
std::optional<Error> fileProblem(const Directory& dir, std::string_view name);

// True when `problem` (as fileProblem gives it) says no file is there: nothing, or a
// directory or device in its place. Any other is a look that failed, told with its reason.
bool isNoFile(const Error& problem);

}  // namespace pw
