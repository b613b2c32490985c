// The plan of an area and the writing of it.
#include "display/area_run.h"

#include <algorithm>
#include <utility>

#include "bbsdata/bbs_file_cleaning.h"
#include "bbsdata/record_checks.h"
#include "display/area_menu.h"
#include "display/display_writer.h"
#include "display/menu_notes.h"

namespace pw {
namespace {

void tell(const AreaProgress& progress, const Notices& notices) {
  if (progress.told && !notices.empty()) progress.told(notices);
}

AreaPlan failed(AreaPlan plan, PlanFailure failure, std::optional<Error> problem = {}) {
  plan.failure = failure;
  plan.problem = std::move(problem);
  plan.locks = WorkLocks{};
  return plan;
}

// Under the display directory's lock no other copy is writing there: every temporary
// name left is a stopped run's, whichever file it was for. Those that stay are told.
Notices removeLeftOverTemporaryFiles(const Directory& dir, DirectoryListing& listing) {
  Notices notices;
  std::erase_if(listing.names, [&](const std::string& name) {
    if (!isTemporaryName(name)) return false;
    if (std::optional<Notice> stays = removeLeftOver(dir, name)) notices.push_back(*stays);
    return true;
  });
  return notices;
}

// The notices of what writing files did, counted into `done`; read-only files are
// named with `level`, whose files they are.
Notices writeNotices(const AreaSpec& spec, const std::string& level, const LevelWrite& files,
                     AreaWrite& done) {
  Notices notices;
  for (const std::string& kept : files.keptReadOnly) {
    notices.push_back(
        areaNotice(spec, NoticeKind::kReadOnlyKept, std::string(fileNameOf(kept)), level));
  }
  for (const std::string& changed : files.changedMeanwhile) {
    notices.push_back(
        areaNotice(spec, NoticeKind::kChangedWhileMade, std::string(fileNameOf(changed)), level));
  }
  for (const Warning& failure : files.failures) {
    notices.push_back(areaNotice(spec, NoticeKind::kNotWritten,
                                 std::string(fileNameOf(failure.path)), level, failure.reason));
  }
  for (const Warning& notKept : files.attributesNotKept) {
    notices.push_back(areaNotice(spec, NoticeKind::kAttributesNotKept,
                                 std::string(fileNameOf(notKept.path)), level, notKept.reason));
  }
  if (files.notDurable) {
    notices.push_back(areaNotice(spec, NoticeKind::kNotDurable, files.notDurable->path, level,
                                 files.notDurable->reason));
  }
  done.notWritten += files.failures.size();
  done.written += files.written;
  done.upToDate += files.upToDate;
  done.kept += files.keptReadOnly.size();
  done.changedMeanwhile += files.changedMeanwhile.size();
  return notices;
}

}  // namespace

AreaPlan planArea(const Site& site, const AreaSpec& spec, PlanFor use,
                  const AreaProgress& progress) {
  AreaPlan plan;
  plan.spec = &spec;
  plan.menuTitle = site.config.bbsName + std::string(spec.titleSuffix);
  Result<std::string> menuName = findName(site.bbsDir, spec.sourceFile);
  if (!menuName) {
    plan.menuName = spec.sourceFile;
    return failed(std::move(plan), PlanFailure::kMenuUnreadable, menuName.error());
  }
  plan.menuName = std::move(*menuName);
  if (std::optional<Error> problem = fileProblem(site.bbsDir, plan.menuName)) {
    // Only what is not a file there is missing; a look that failed for another reason
    // (a failing disk, a loop of links) is told with that reason.
    return failed(std::move(plan),
                  isNoFile(*problem) ? PlanFailure::kMenuMissing : PlanFailure::kMenuUnreadable,
                  std::move(problem));
  }
  if (use == PlanFor::kRun) {
    // Another copy may be writing the same files: take turns. The BBS directory is
    // locked only while SFDOOR.MNU is cleaned, and only when it must be.
    plan.locks = lockForWork({&site.displayDir}, progress.wait);
    if (plan.locks.outcome == LockOutcome::kGaveUp)
      return failed(std::move(plan), PlanFailure::kGaveUp);
    if (plan.locks.outcome == LockOutcome::kFailed) {
      std::optional<Error> why = std::move(plan.locks.failure);
      return failed(std::move(plan), PlanFailure::kLockFailed, std::move(why));
    }
    tell(progress, plan.locks.notices);
  }
  if (progress.reading) progress.reading();
  if (use == PlanFor::kRun) {
    if (std::optional<BbsFileCleaning> cleaning =
            cleanAreaMenu(spec, site.bbsDir, plan.menuName, progress.wait,
                          plan.locks.held.empty() ? nullptr : &plan.locks.held.front())) {
      tell(progress, cleaning->lockNotices);
      if (cleaning->lock == LockOutcome::kGaveUp)
        return failed(std::move(plan), PlanFailure::kGaveUp);
      if (cleaning->lock == LockOutcome::kFailed) {
        return failed(std::move(plan), PlanFailure::kLockFailed, cleaning->lockFailure);
      }
      if (cleaning->unreadable) {
        return failed(std::move(plan), PlanFailure::kMenuUnreadable, cleaning->unreadable);
      }
      plan.cleaning = std::move(cleaning->notices);
    }
  } else {
    plan.cleaning = warningsOfAreaMenuCleaning(spec, site.bbsDir, plan.menuName);
  }
  Result<MenuRead> read = readAreaMenu(spec, site.bbsDir, plan.menuName);
  if (!read) return failed(std::move(plan), PlanFailure::kMenuUnreadable, read.error());
  plan.menu = std::move(*read);
  plan.ignored = ignoredRecordsNotice(spec, plan.menu);
  for (const RecordWarning& warning : menuRecordWarnings(plan.menuName, plan.menu)) {
    plan.records.push_back(areaNotice(spec, NoticeKind::kRecordWarning, warning.file, warning.level,
                                      recordWarningText(warning)));
  }
  // Listed once: a missing display file is then looked up without a directory read.
  Result<DirectoryListing> listing = listDirectory(site.displayDir);
  if (!listing) return failed(std::move(plan), PlanFailure::kDisplayUnreadable, listing.error());
  plan.listing = std::move(*listing);
  if (use == PlanFor::kRun) {
    // Told with the cleaning's notices, after the reading.
    for (Notice& stayed : removeLeftOverTemporaryFiles(site.displayDir, plan.listing)) {
      plan.cleaning.push_back(std::move(stayed));
    }
  }
  // The area's art, read once for all its levels.
  plan.art = readAreaArt(spec, site.displayDir, plan.listing);

  DosNameOwners owners;
  plan.levels.reserve(site.levels.levels.size());
  for (const std::string& level : site.levels.levels) {
    LevelPlan& planned = plan.levels.emplace_back();
    planned.level = level;
    planned.rows = buildLevelRows(spec, plan.menu.entries, level);
    planned.nameNote = levelNameNote(spec, level, owners);
  }
  plan.notes = menuNotes(spec, plan.menuName, plan.menu, site.levels.levels);
  if (use == PlanFor::kCheck) {
    const Result<std::int64_t> menuTime = modificationTime(site.bbsDir, plan.menuName);
    plan.check =
        checkArea(spec, plan.levels, plan.menuTitle, site.displayDir, plan.listing,
                  menuTime ? std::optional<std::int64_t>(*menuTime) : std::nullopt, plan.art);
  }
  return plan;
}

AreaWrite writeArea(const Site& site, const AreaPlan& plan, const AreaProgress& progress) {
  AreaWrite done;
  const AreaSpec& spec = *plan.spec;
  const auto told = [&](const Notices& notices) {
    done.warnings += warningCount(notices);
    tell(progress, notices);
  };
  DirectoryListing listing = plan.listing;
  // The area's new files go to the disk together, then take their names: one flush for
  // the area rather than one a file.
  DisplayBatch batch;
  batch.capacity = batchCapacityNow();
  Notices callerNotes;
  for (const LevelPlan& level : plan.levels) {
    if (progress.levelStarted) progress.levelStarted(level.level);
    Result<LevelWrite> files = writeDisplayFiles(spec, site.displayDir, listing, level.level,
                                                 plan.menuTitle, level.rows, batch, plan.art.art);
    Notices notices;
    if (level.nameNote) notices.push_back(*level.nameNote);
    if (files) {
      for (Notice& notice : writeNotices(spec, level.level, *files, done)) {
        notices.push_back(std::move(notice));
      }
      // A read-only file kept is the sysop's own: what callers meet is not ours to tell.
      const Result<DisplayFileNames> names = displayFileNames(spec, level.level);
      const bool kept = std::any_of(
          files->keptReadOnly.begin(), files->keptReadOnly.end(),
          [&](const std::string& path) { return names && fileNameOf(path) == names->colour; });
      if (names && !kept) {
        if (std::optional<Notice> tall = tallMenuNotice(spec, names->colour, level.level,
                                                        plan.menuTitle, level.rows, plan.art.art)) {
          callerNotes.push_back(std::move(*tall));
        }
      }
    }
    told(notices);
  }
  Notices last = writeNotices(spec, "", placeDisplayFiles(site.displayDir, batch), done);
  for (Notice& notice : filesOfNoLevel(spec, listing, site.levels.levels)) {
    last.push_back(std::move(notice));
  }
  told(last);
  // The notes on what callers meet come after every warning.
  for (const Notice& note : plan.notes) callerNotes.push_back(note);
  told(callerNotes);
  return done;
}

}  // namespace pw
