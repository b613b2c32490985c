// One area's check: what a run would tell, listed without writing.
#include "app/check_run.h"

#include <string>
#include <vector>

#include "app/bbs_file_cleaning.h"
#include "app/messages.h"
#include "bbsdata/site_loader.h"
#include "display/area_check.h"
#include "display/area_menu.h"
#include "display/art.h"
#include "platform/file_system.h"

namespace pw {

// Goes through the area's inputs in the order a run would and prints what it finds, adding up a
// CheckReport on the way. Both ways of failing on the menu definition file return early with
// failed set and the counts still zero. After that nothing stops the check: the warnings of the
// cleaning, of ignored records, of the art and of the files all add to one counter, and the last
// line is worded from the file counts.
CheckReport runCheck(Console& console, ShellState& state, const AreaSpec& spec) {
  CheckReport report;
  drawHeader(console, state.confirmed);
  printLine(console, "");
  const std::string name = findName(state.bbsDir, spec.sourceFile);
  if (fileProblem(state.bbsDir, name)) {
    menuFileFailure(console, state.confirmed, spec, state.bbsDir, name, std::nullopt);
    report.failed = true;
    return report;
  }
  printText(console, "Reading " + std::string(spec.sourceFile) + " file.");
  showConsole(console);
  Result<MenuRead> read = readAreaMenu(spec, state.bbsDir, name);
  if (!read) {
    menuFileFailure(console, state.confirmed, spec, state.bbsDir, name, read.error());
    report.failed = true;
    return report;
  }
  printLine(console, " - Okay!");
  // A run cleans SFDOOR.MNU first and tells what that dropped.
  if (spec.isDoorArea) {
    for (const std::string& warning : warningsOfACleaning(state.bbsDir, name, spec.sourceFile)) {
      printMessage(console, warning);
      ++report.warnings;
    }
  }
  if (std::optional<std::string> ignored = ignoredRecordsWarning(spec, *read)) {
    printMessage(console, *ignored);
    ++report.warnings;
  }

  const Result<std::int64_t> menuTime = modificationTime(state.bbsDir, name);
  // One listing serves both the art and the file check, so both judge the same state of the
  // directory.
  const DirectoryListing listing = listDirectory(state.displayDir);
  const AreaArtRead art = readAreaArt(spec, state.displayDir, listing);
  for (const ArtNote& note : art.notes) {
    printMessage(console, artNoteText(note));
    if (isWarning(note.kind)) ++report.warnings;
  }
  const AreaCheck check =
      checkArea(spec, read->entries, state.levels.levels, state.menuTitle, state.displayDir,
                listing, menuTime ? std::optional<std::int64_t>(*menuTime) : std::nullopt, art);
  // Every note is shown, but only the kinds that isWarning accepts are counted.
  for (const FileNote& note : check.notes) {
    printMessage(console, noteText(note, spec));
    if (isWarning(note.kind)) ++report.warnings;
  }
  report.files = check.files;
  report.notUpToDate = check.outOfDate;
  printLine(console, "");
  const std::string area(spec.areaName);
  const std::string count = std::to_string(report.files);
  std::string line;
  if (report.notUpToDate == 0) {
    line = report.files == 1
               ? "The 1 display file of the " + area + " area is up to date."
               : "All " + count + " display files of the " + area + " area are up to date.";
  } else {
    // The noun follows the number of files and the verb the number out of date: 1 of 6 gives "1 of
    // 6 display files of the ... area is not up to date."
    line = std::to_string(report.notUpToDate) + " of " + count +
           (report.files == 1 ? " display file of the " : " display files of the ") + area +
           (report.notUpToDate == 1 ? " area is not up to date." : " area are not up to date.");
  }
  printMessage(console, line);
  return report;
}

}  // namespace pw
