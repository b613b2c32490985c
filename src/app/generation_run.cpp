// One area's generation run: the menu definition file, the totals, then both display
// files of every level, each step and each failure shown on the console.
#include "app/generation_run.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/bbs_file_cleaning.h"
#include "app/messages.h"
#include "app/work_lock.h"
#include "bbsdata/menu_readers.h"
#include "display/display_writer.h"
#include "display/dos_names.h"
#include "display/rows.h"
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

// `text` between double quotes, cut to `width` characters. Appended, not added to a
// literal: g++ 12 warns falsely about that at -O3.
std::string quoted(std::string_view text, std::size_t width) {
  std::string out(1, '"');
  out += shortened(text, width);
  out += '"';
  return out;
}

// What keeps a BBS under DOS from opening `level`'s display files by the names it asks
// for: a name DOS cannot open, or a name that differs from an earlier level's only in
// case (DOS names ignore case, and so does the writer: the later level's menus took
// the earlier's files). `levelOfDosName` remembers the names of the levels before.
std::vector<std::string> dosNameWarnings(const AreaSpec& spec, const std::string& level,
                                         std::map<std::string, std::string>& levelOfDosName) {
  const Result<DisplayFileNames> names = displayFileNames(spec, level);
  if (!names) return {};
  const std::string name = quoted(level, 20);
  const std::string file = shortened(names->colour, 30);
  if (const std::optional<std::string> problem = dosNameProblem(names->colour)) {
    return {"Security level " + name + " writes " + file +
            ", which a BBS under DOS cannot open: " + *problem + "."};
  }
  const auto [earlier, first] = levelOfDosName.emplace(dosName(names->colour), level);
  if (first) return {};
  return {"Security levels " + quoted(earlier->second, 20) + " and " + name + " both write " +
          dosName(file) + " and .BBS to a BBS under DOS, which ignores case: the menus of " + name +
          " took the place of the others."};
}

// Reads the area's menu definition file (SFDOOR.MNU cleaned first, when it must be) and
// shows the totals; nothing when a failure screen was shown instead (`report` says how).
std::optional<MenuRead> readMenuStage(Console& console, ShellState& state, const AreaSpec& spec,
                                      const std::string& path, RunReport& report) {
  const std::string sourceFile(spec.sourceFile);
  const std::string reading = "Reading " + sourceFile + " file.";
  printText(console, reading);
  showConsole(console);  // the line stands unfinished while the file is cleaned and read
  const auto failed = [&report] {
    report.outcome = RunOutcome::kFailed;
    return std::nullopt;
  };
  const auto unreadable = [&](const Error& error) {
    menuFileFailure(console, state.confirmed,
                    "Your " + sourceFile + " file could not be read: " + error.reason, error.kind,
                    triedLine(path, error.reason));
    return failed();
  };
  std::vector<std::string> warnings;
  if (spec.isDoorArea) {
    BbsFileCleaning cleaning = cleanBbsFile(console, state.confirmed, state.config.bbsPath, path,
                                            sourceFile, kDoorTempName);
    report.warnings += cleaning.lockWarnings;
    if (cleaning.lock == LockOutcome::kGaveUp) return failed();
    if (cleaning.unreadable) return unreadable(*cleaning.unreadable);
    if (cleaning.printed) printText(console, reading);  // the waiting ended the line
    warnings = std::move(cleaning.warnings);
  }
  Result<MenuRead> read = spec.isDoorArea ? readDoorMenu(path) : readCommandMenu(path);
  if (!read) return unreadable(read.error());
  printLine(console, " - Okay!");
  for (const std::string& warning : warnings) {
    printMessage(console, warning);
    ++report.warnings;
  }

  printText(console, "Total Security Levels: ");
  printLine(console, consoleCount(state.levels.levels.size()));
  printText(console, spec.totalsLabel);
  printLine(console, consoleCount(read->records));
  if (read->ignoredRecords > 0) {
    const std::string kept = spec.isDoorArea ? std::to_string(kMaxDoors) + " doors"
                                             : std::to_string(kMaxEntries - 1) + " commands";
    printMessage(console, "Only the first " + kept + " of " + sourceFile + " are used; " +
                              std::to_string(read->ignoredRecords) + " more records were ignored.");
    ++report.warnings;
  }
  return std::move(*read);
}

// Under the display directory's lock no other copy is writing there: every temporary
// name left is a stopped run's, whichever file it was for.
void removeLeftOverTemporaryFiles(DirectoryListing& displayDir) {
  std::erase_if(displayDir.names, [&](const std::string& name) {
    if (!isTemporaryName(name)) return false;
    removeFileIfPresent(joinPath(displayDir.dir, name));
    return true;
  });
}

// Builds and writes one level's two display files, telling on the console what kept
// them from being what they should be, and counts them in `report`.
void writeLevel(Console& console, const ShellState& state, const AreaSpec& spec,
                const std::vector<MenuEntry>& entries, const std::string& level,
                DirectoryListing& displayDir, std::map<std::string, std::string>& levelOfDosName,
                RunReport& report) {
  const std::string progress =
      "Now making " + std::string(spec.progressLabel) + " for security level: ";
  std::vector<DisplayRow> rows =
      spec.isDoorArea ? buildDoorRows(entries, level) : buildCommandRows(entries, level, spec);
  printMessage(console, progress + shortened(level, kMessageWidth - progress.size()));
  Result<LevelWrite> files = writeDisplayFiles(spec, displayDir, level, state.menuTitle, rows);
  if (!files) {
    printMessage(console, "Security level \"" + shortened(level, 20) +
                              "\" cannot be used in a file name; its menus were not written.");
    report.filesNotWritten += 2;
    ++report.warnings;
    return;
  }
  for (const std::string& warning : dosNameWarnings(spec, level, levelOfDosName)) {
    printMessage(console, warning);
    ++report.warnings;
  }
  for (const std::string& kept : files->keptReadOnly) {
    printMessage(console, shortened(fileNameOf(kept), 30) + " is read-only and was kept as it is.");
  }
  for (const Warning& failure : files->failures) {
    printMessage(console, "Could not write " + shortened(fileNameOf(failure.path), 30) + ": " +
                              failure.reason);
    ++report.warnings;
  }
  for (const Warning& notKept : files->attributesNotKept) {
    printMessage(console,
                 shortened(fileNameOf(notKept.path), 30) + " was written, but " + notKept.reason);
    ++report.warnings;
  }
  report.filesNotWritten += files->failures.size();
  report.filesWritten += files->written;
  report.filesUpToDate += files->upToDate;
}

// The run's closing line: what was written, what was already right, what failed.
std::string summaryLine(const RunReport& report, std::size_t levelCount) {
  std::string summary = "Wrote " + std::to_string(report.filesWritten) + " display files for " +
                        std::to_string(levelCount) +
                        (levelCount == 1 ? " security level" : " security levels");
  if (report.filesUpToDate > 0) {
    summary += "; " + std::to_string(report.filesUpToDate) +
               (report.filesUpToDate == 1 ? " was already up to date" : " were already up to date");
  }
  if (report.filesNotWritten > 0) {
    summary += "; " + std::to_string(report.filesNotWritten) + " could not be written";
  }
  summary += '.';
  return summary;
}

}  // namespace

RunReport runGeneration(Console& console, ShellState& state, const AreaSpec& spec) {
  const SiteConfig& config = state.config;
  RunReport report;
  drawHeader(console, state.confirmed);
  printLine(console, "");
  const std::string sourceFile(spec.sourceFile);
  const std::string path = findFile(config.bbsPath, sourceFile);
  if (!isFile(path)) {
    printLine(console, "");
    printLine(console, "Your " + sourceFile + " file wasn't found in the path you specified.");
    printLine(console, adviceLine(pathProblemKind(path), kCheckConfigLine));
    printLine(console, triedLine(path, pathProblem(path, false)));
    report.outcome = RunOutcome::kFailed;
    return report;
  }

  // Another copy may be writing the same files: take turns. The BBS directory is locked
  // only while SFDOOR.MNU is cleaned, and only when it must be.
  WorkLocks locks = lockForWork(console, state.confirmed, {config.displayPath});
  if (locks.outcome == LockOutcome::kGaveUp) {
    report.outcome = RunOutcome::kFailed;
    return report;
  }
  report.warnings += locks.warnings;

  const std::optional<MenuRead> read = readMenuStage(console, state, spec, path, report);
  if (!read) return report;

  // Listed once: a missing display file is then looked up without a directory read.
  DirectoryListing displayDir = listDirectory(config.displayPath);
  removeLeftOverTemporaryFiles(displayDir);
  std::map<std::string, std::string> levelOfDosName;  // a .CLR's DOS name -> its first level
  for (const std::string& level : state.levels.levels) {
    writeLevel(console, state, spec, read->entries, level, displayDir, levelOfDosName, report);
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
