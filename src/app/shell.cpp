// The shell: start-up, then the menu, the runs or the checks a command line asks for,
// and the exit status they come to.
#include "app/shell.h"

#include "app/area_screen.h"
#include "app/main_menu.h"
#include "app/messages.h"
#include "app/startup.h"
#include "console/exit_status.h"

namespace pw {
namespace {

// The areas' runs one after another, as the menu would make them once confirmed, with
// nothing waited for. An area whose menu file is there but cannot be read (a node holds
// it) is left for the next night and the others are made: work left undone, named again
// at the end. Any other failure screen ends them.
int makeAreas(Console& console, const ShellState& state, const std::vector<MenuArea>& areas,
              int startupWarnings) {
  Told told;
  told.warnings = startupWarnings;
  std::vector<std::string> notMade;
  for (MenuArea area : areas) {
    const AreaSpec& spec = areaSpec(area);
    const RunReport run = runGeneration(console, state, spec);
    told.warnings += run.warnings;
    told.notWritten = told.notWritten || run.filesNotWritten > 0;
    if (run.outcome == RunOutcome::kFailed) {
      if (run.menuUnreadable) {
        told.notWritten = true;
        std::string line = "The ";
        line += spec.areaName;
        line += " menus were not made: ";
        line += spec.sourceFile;
        line += " could not be read: ";
        line += run.menuUnreadable->reason;
        notMade.push_back(std::move(line));
        continue;
      }
      told.failed = true;
      break;
    }
  }
  if (!notMade.empty()) {
    printLine(console, "");
    for (const std::string& line : notMade) printMessage(console, line);
  }
  return exitStatus(told);
}

// The areas' checks one after another: 0 only when a run of them would change nothing
// and tell nothing, 2 when it would (start-up's warnings count); a failure screen ends
// them.
int checkAreas(Console& console, const ShellState& state, const std::vector<MenuArea>& areas,
               int startupWarnings) {
  Told told;
  told.warnings = startupWarnings;
  for (MenuArea area : areas) {
    const CheckReport check = runCheck(console, state, areaSpec(area));
    if (check.failed) {
      told.failed = true;
      break;
    }
    // A file a run would write is something to tell.
    told.warnings += check.warnings + static_cast<int>(check.notUpToDate);
  }
  return exitStatus(told);
}

}  // namespace

int runShell(Console& console, const std::string& workDir) {
  ShellRequest request;
  request.config.workDir = workDir;
  return runShell(console, request);
}

int runShell(Console& console, const ShellRequest& request) {
  ShellState state;
  state.unattended = request.mode != ShellMode::kMenu;
  state.writesNothing = request.mode == ShellMode::kCheck;
  const StartupReport startup = runStartup(console, state, request.config);
  switch (startup.outcome) {
    case StartupOutcome::kMenu:
      if (request.mode == ShellMode::kMake) {
        return makeAreas(console, state, request.areas, startup.warnings);
      }
      if (request.mode == ShellMode::kCheck) {
        return checkAreas(console, state, request.areas, startup.warnings);
      }
      return runMainMenu(console, state, startup.warnings);
    case StartupOutcome::kFailed:
      return exitStatus(Told{.failed = true});
    case StartupOutcome::kInputEnded:
      return exitStatus(Told{.warnings = startup.warnings});
  }
  return exitStatus(Told{.failed = true});
}

}  // namespace pw
