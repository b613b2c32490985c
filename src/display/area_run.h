// One area's work, the same for a run, a check and the viewer: planned from the loaded
// site (the menu definition file found, cleaned and read, each level's rows, what a run
// would tell), then, for a run, written through one batch. Everything to tell is
// returned, or handed to the caller's progress as it happens, as values; nothing here
// prints.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/menu_entry.h"
#include "bbsdata/notice.h"
#include "bbsdata/site_loader.h"
#include "bbsdata/work_lock.h"
#include "display/area_check.h"
#include "display/area_table.h"
#include "display/art.h"
#include "display/rows.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

enum class PlanFor {
  kRun,    // the display directory locked (and held by the plan), SFDOOR.MNU cleaned
  kCheck,  // nothing written or locked; every display file compared with what a run writes
  kRead,   // nothing written or locked; the menu read and the rows built, no file compared
};

enum class PlanFailure {
  kNone,
  kMenuMissing,        // no menu definition file (`problem` says what stands there)
  kMenuUnreadable,     // it, or SFDOOR.MNU's cleaning, could not read it (`problem`)
  kGaveUp,             // another copy held a lock for a minute
  kLockFailed,         // a lock file could not be opened, no descriptor left (`problem`)
  kDisplayUnreadable,  // the display directory could not be listed (`problem`)
};

// What the caller is told while the area is worked on, each when it happens: the waits
// for a lock, the notices as they come (the locks' while planning; each level's, then
// the last ones, while writing), the menu file's reading about to begin, and each level
// about to be written. Any left empty is not called.
struct AreaProgress {
  LockWait wait;
  std::function<void(const Notices&)> told;
  std::function<void()> reading;
  std::function<void(const std::string& level)> levelStarted;
};

struct AreaPlan {
  const AreaSpec* spec = nullptr;
  PlanFailure failure = PlanFailure::kNone;
  std::string menuName;          // the menu definition file as found in the BBS directory
  std::optional<Error> problem;  // why it failed, where `failure` says so
  std::string menuTitle;         // the BBS name and the area's title suffix
  WorkLocks locks;               // kRun: the display directory's lock, held while the plan is
  MenuRead menu;
  // Told after the reading: the cleaning's notes and warnings (a check's: those it would
  // give), then, after the totals, the records past what the list holds.
  Notices cleaning;
  std::optional<Notice> ignored;
  // Then the records the BBS reads otherwise than they are written (file and line).
  Notices records;
  // The display directory as listed once (a run's left-over temporary files taken out
  // of it and removed), and the area's art read from it, told after the records.
  DirectoryListing listing;
  AreaArtRead art;
  std::vector<LevelPlan> levels;  // in the level list's order
  AreaCheck check;                // kCheck: every notice a run would give, and the counts
  // The notes on the menus that hold for every use, told after every warning: the keys
  // that clash (once for all the levels that meet them), the texts cut to their cells.
  Notices notes;
};

// Plans the area from `site`, telling `progress` as it goes. Never fails: a failure is
// in the plan, which then holds nothing after it.
AreaPlan planArea(const Site& site, const AreaSpec& spec, PlanFor use,
                  const AreaProgress& progress = {});

// What writing an area did: the display files written, found up to date, kept because
// they are read-only and differ, and not written, and how many of the notices told were
// warnings.
struct AreaWrite {
  std::size_t written = 0;
  std::size_t upToDate = 0;
  std::size_t kept = 0;
  std::size_t changedMeanwhile = 0;  // put or changed by another program since the check
  std::size_t notWritten = 0;
  int warnings = 0;
};

// Writes the display files of every level of `plan` (planned for a run, without a
// failure) into the site's display directory, which the plan holds locked: each level's
// files with the plan's art, through one batch put on the disk in one sync, then the
// files no level makes told. Tells `progress` each level as it starts and
// the notices as they come.
AreaWrite writeArea(const Site& site, const AreaPlan& plan, const AreaProgress& progress = {});

}  // namespace pw
