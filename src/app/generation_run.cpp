// One area's generation run: the menu definition file, the totals, then both display
// files of every level, each step and each failure shown on the console.
#include "app/generation_run.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bbs_file_cleaning.h"
#include "app/messages.h"
#include "app/work_lock.h"
#include "bbsdata/menu_readers.h"
#include "bbsdata/site_loader.h"
#include "display/area_check.h"
#include "display/area_menu.h"
#include "display/art.h"
#include "display/display_writer.h"
#include "platform/file_system.h"

namespace pw {
namespace {

// A count as the totals lines show it: a space, the digits, a space.
std::string consoleCount(std::size_t count) {
  std::string text = " ";
  text += std::to_string(count);
  text += ' ';
  return text;
}

// Reads the area's menu definition file (SFDOOR.MNU cleaned first, when it must be) and
// shows the totals; nothing when a failure screen was shown instead (`report` says how).
std::optional<MenuRead> readMenuStage(Console& console, ShellState& state, const AreaSpec& spec,
                                      const std::string& name, RunReport& report) {
  const std::string sourceFile(spec.sourceFile);
  const std::string reading = "Reading " + sourceFile + " file.";
  printText(console, reading);
  showConsole(console);  // the line stands unfinished while the file is cleaned and read
  const auto failed = [&report] {
    report.outcome = RunOutcome::kFailed;
    return std::nullopt;
  };
  const auto unreadable = [&](const Error& error) {
    menuFileFailure(console, state.confirmed, spec, state.bbsDir, name, error);
    return failed();
  };
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
  if (spec.isDoorArea) {
    BbsFileCleaning cleaning =
        cleanBbsFile(console, state.confirmed, state.bbsDir, name, sourceFile, kDoorTempName);
    report.warnings += cleaning.lockWarnings;
    if (cleaning.lock == LockOutcome::kGaveUp) return failed();
    if (cleaning.unreadable) return unreadable(*cleaning.unreadable);
    if (cleaning.printed) printText(console, reading);  // the waiting ended the line
    warnings = std::move(cleaning.warnings);
    notes = std::move(cleaning.notes);
  }
  Result<MenuRead> read = readAreaMenu(spec, state.bbsDir, name);
  if (!read) return unreadable(read.error());
  printLine(console, " - Okay!");
  for (const std::string& note : notes) printMessage(console, note);
  for (const std::string& warning : warnings) {
    printMessage(console, warning);
    ++report.warnings;
  }

  printText(console, "Total Security Levels: ");
  printLine(console, consoleCount(state.levels.levels.size()));
  printText(console, spec.totalsLabel);
  printLine(console, consoleCount(read->records));
  if (std::optional<std::string> ignored = ignoredRecordsWarning(spec, *read)) {
    printMessage(console, *ignored);
    ++report.warnings;
  }
  return std::move(*read);
}

// Under the display directory's lock no other copy is writing there: every temporary
// name left is a stopped run's, whichever file it was for.
void removeLeftOverTemporaryFiles(const Directory& dir, DirectoryListing& listing) {
  std::erase_if(listing.names, [&](const std::string& name) {
    if (!isTemporaryName(name)) return false;
    removeFileIfPresent(dir, name);
    return true;
  });
}

// Tells `note` on the console, counting it when it is a warning.
void tellNote(Console& console, const AreaSpec& spec, const FileNote& note, RunReport& report) {
  printMessage(console, noteText(note, spec));
  if (isWarning(note.kind)) ++report.warnings;
}

// Tells on the console what kept display files from being what they should be, and
// counts them in `report`; read-only files are named with `level`, whose files they are.
void reportWrite(Console& console, const AreaSpec& spec, const std::string& level,
                 const LevelWrite& files, RunReport& report) {
  for (const std::string& kept : files.keptReadOnly) {
    tellNote(console, spec,
             FileNote{NoteKind::kReadOnlyKept, screenText(fileNameOf(kept)), level, ""}, report);
  }
  for (const Warning& failure : files.failures) {
    printMessage(console, "Could not write " + shortened(screenText(fileNameOf(failure.path)), 30) +
                              ": " + failure.reason);
  }
  for (const Warning& notKept : files.attributesNotKept) {
    printMessage(console, shortened(screenText(fileNameOf(notKept.path)), 30) +
                              " was written, but " + notKept.reason);
    ++report.warnings;
  }
  if (files.notDurable) {
    printMessage(console, "The display files were written, but not yet safely on disk: " +
                              files.notDurable->reason);
    ++report.warnings;
  }
  report.filesNotWritten += files.failures.size();
  report.filesWritten += files.written;
  report.filesUpToDate += files.upToDate;
  report.filesKept += files.keptReadOnly.size();
}

// Builds and writes one level's two display files; a new file waits in `batch` for the
// area's one sync.
void writeLevel(Console& console, const ShellState& state, const AreaSpec& spec,
                const std::vector<MenuEntry>& entries, const AreaArt& art, const std::string& level,
                DirectoryListing& listing, DisplayBatch& batch, DosNameOwners& owners,
                RunReport& report) {
  const std::string progress =
      "Now making " + std::string(spec.progressLabel) + " for security level: ";
  std::vector<DisplayRow> rows = buildLevelRows(spec, entries, level);
  printMessage(console, progress + shortened(level, kMessageWidth - progress.size()));
  const std::optional<FileNote> nameNote = levelNameNote(spec, level, owners);
  Result<LevelWrite> files =
      writeDisplayFiles(spec, state.displayDir, listing, level, state.menuTitle, rows, batch, art);
  if (nameNote) tellNote(console, spec, *nameNote, report);
  if (!files) return;
  reportWrite(console, spec, level, *files, report);
}

// "1 display file", "2 display files".
std::string counted(std::size_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// The run's closing line: what was written, what was already right, what was kept,
// what failed.
std::string summaryLine(const RunReport& report, std::size_t levelCount) {
  std::string summary = "Wrote " + counted(report.filesWritten, "display file", "display files") +
                        " for " + counted(levelCount, "security level", "security levels");
  if (report.filesUpToDate > 0) {
    summary += "; " + std::to_string(report.filesUpToDate) +
               (report.filesUpToDate == 1 ? " was already up to date" : " were already up to date");
  }
  if (report.filesKept > 0) {
    summary += "; " + std::to_string(report.filesKept) +
               (report.filesKept == 1 ? " read-only file was kept as it is"
                                      : " read-only files were kept as they are");
  }
  if (report.filesNotWritten > 0) {
    summary += "; " + std::to_string(report.filesNotWritten) + " could not be written";
  }
  summary += '.';
  return summary;
}

}  // namespace

RunReport runGeneration(Console& console, ShellState& state, const AreaSpec& spec) {
  RunReport report;
  drawHeader(console, state.confirmed);
  printLine(console, "");
  const std::string name = findName(state.bbsDir, spec.sourceFile);
  if (fileProblem(state.bbsDir, name)) {
    menuFileFailure(console, state.confirmed, spec, state.bbsDir, name, std::nullopt);
    report.outcome = RunOutcome::kFailed;
    return report;
  }

  // Another copy may be writing the same files: take turns. The BBS directory is locked
  // only while SFDOOR.MNU is cleaned, and only when it must be.
  WorkLocks locks = lockForWork(console, state.confirmed, {&state.displayDir});
  if (locks.outcome == LockOutcome::kGaveUp) {
    report.outcome = RunOutcome::kFailed;
    return report;
  }
  report.warnings += locks.warnings;

  const std::optional<MenuRead> read = readMenuStage(console, state, spec, name, report);
  if (!read) return report;

  // Listed once: a missing display file is then looked up without a directory read.
  DirectoryListing displayDir = listDirectory(state.displayDir);
  removeLeftOverTemporaryFiles(state.displayDir, displayDir);
  // The area's art, read once for all its levels.
  const AreaArtRead art = readAreaArt(spec, state.displayDir, displayDir);
  for (const ArtNote& note : art.notes) {
    printMessage(console, artNoteText(note));
    if (isWarning(note.kind)) ++report.warnings;
  }
  DosNameOwners owners;
  // The area's new files go to the disk together, then take their names: one flush for
  // the area rather than one a file.
  DisplayBatch batch;
  for (const std::string& level : state.levels.levels) {
    writeLevel(console, state, spec, read->entries, art.art, level, displayDir, batch, owners,
               report);
  }
  reportWrite(console, spec, "", placeDisplayFiles(state.displayDir, batch), report);
  for (const FileNote& note : filesOfNoLevel(spec, displayDir, state.levels.levels)) {
    tellNote(console, spec, note, report);
  }

  locks = WorkLocks{};  // the work is done: an idle copy holds nothing
  // One line that stays when the failures have scrolled away.
  printLine(console, "");
  printMessage(console, summaryLine(report, state.levels.levels.size()));
  if (state.unattended) return report;
  printLine(console, "Press any key to continue.....");
  if (!waitKey(console)) report.outcome = RunOutcome::kInputEnded;
  return report;
}

}  // namespace pw
