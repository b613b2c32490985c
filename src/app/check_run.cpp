// One area's check: the display files that a run would change, listed without writing.
#include "app/check_run.h"

#include <string>
#include <vector>

#include "app/messages.h"
#include "bbsdata/menu_readers.h"
#include "display/display_writer.h"
#include "display/rows.h"
#include "platform/file_system.h"

namespace pw {
namespace {

CheckReport failed() {
  CheckReport report;
  report.failed = true;
  return report;
}

// The line for a file that is not up to date; empty for one that is.
std::string fileLine(const DisplayFileCheck& file, const std::string& sourceFile) {
  const std::string name = shortened(screenText(fileNameOf(file.path)), 30);
  switch (file.state) {
    case DisplayFileState::kUpToDate:
    case DisplayFileState::kReadOnly:
      return {};
    case DisplayFileState::kMissing:
      return name + " is missing.";
    case DisplayFileState::kOutOfDate:
      return name + " is not what " + sourceFile + " now gives.";
    case DisplayFileState::kUnreadable:
      return name + " could not be read: " + (file.problem ? file.problem->reason : "");
  }
  return {};
}

}  // namespace

CheckReport runCheck(Console& console, ShellState& state, const AreaSpec& spec) {
  const SiteConfig& config = state.config;
  drawHeader(console, state.confirmed);
  printLine(console, "");
  const std::string sourceFile(spec.sourceFile);
  const std::string path = findFile(config.bbsPath, sourceFile);
  if (!isFile(path)) {
    menuFileFailure(console, state.confirmed,
                    "Your " + sourceFile + " file wasn't found in the path you specified.",
                    pathProblemKind(path), triedLine(path, pathProblem(path, false)));
    return failed();
  }
  printText(console, "Reading " + sourceFile + " file.");
  showConsole(console);
  Result<MenuRead> read = spec.isDoorArea ? readDoorMenu(path) : readCommandMenu(path);
  if (!read) {
    menuFileFailure(console, state.confirmed,
                    "Your " + sourceFile + " file could not be read: " + read.error().reason,
                    read.error().kind, triedLine(path, read.error().reason));
    return failed();
  }
  printLine(console, " - Okay!");

  CheckReport report;
  const DirectoryListing displayDir = listDirectory(config.displayPath);
  for (const std::string& level : state.levels.levels) {
    const std::vector<DisplayRow> rows = spec.isDoorArea
                                             ? buildDoorRows(read->entries, level)
                                             : buildCommandRows(read->entries, level, spec);
    report.files += 2;
    Result<LevelFilesCheck> check =
        checkDisplayFiles(spec, displayDir, level, state.menuTitle, rows);
    if (!check) {
      printMessage(console, "Security level \"" + shortened(level, 20) +
                                "\" cannot be used in a file name; it has no menus.");
      report.notUpToDate += 2;
      continue;
    }
    for (const DisplayFileCheck* file : {&check->colour, &check->plain}) {
      const std::string line = fileLine(*file, sourceFile);
      if (line.empty()) continue;
      printMessage(console, line);
      ++report.notUpToDate;
    }
  }
  printLine(console, "");
  const std::string area(spec.areaName);
  if (report.notUpToDate == 0) {
    printMessage(console, "All " + std::to_string(report.files) + " display files of the " + area +
                              " area are up to date.");
  } else {
    printMessage(console, std::to_string(report.notUpToDate) + " of " +
                              std::to_string(report.files) + " display files of the " + area +
                              " area are not up to date.");
  }
  return report;
}

}  // namespace pw
