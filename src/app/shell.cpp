// The shell: start-up, then the menu, the runs or the checks a command line asks for,
// and the exit status they come to.
#include "app/shell.h"

#include "app/check_run.h"
#include "app/exit_status.h"
#include "app/generation_run.h"
#include "app/main_menu.h"
#include "app/startup.h"

namespace pw {
namespace {

// The areas' runs one after another, as the menu would make them once confirmed, with
// nothing waited for; a failure screen ends them.
int makeAreas(Console& console, ShellState& state, const std::vector<MenuArea>& areas,
              int startupWarnings) {
  int warnings = startupWarnings;
  bool notWritten = false;
  for (MenuArea area : areas) {
    const AreaSpec& spec = areaSpec(area);
    chooseArea(state, spec);
    const RunReport run = runGeneration(console, state, spec);
    warnings += run.warnings;
    notWritten = notWritten || run.filesNotWritten > 0;
    if (run.outcome == RunOutcome::kFailed) return kExitFailure;
  }
  if (notWritten) return kExitNotWritten;
  return warnings > 0 ? kExitWarned : kExitOk;
}

// The areas' checks one after another: 0 only when a run of them would change nothing
// and tell nothing, 2 when it would (start-up's warnings count); a failure screen ends
// them.
int checkAreas(Console& console, ShellState& state, const std::vector<MenuArea>& areas,
               int startupWarnings) {
  bool quiet = startupWarnings == 0;
  for (MenuArea area : areas) {
    const AreaSpec& spec = areaSpec(area);
    chooseArea(state, spec);
    const CheckReport check = runCheck(console, state, spec);
    if (check.failed) return kExitFailure;
    if (check.notUpToDate > 0 || check.warnings > 0) quiet = false;
  }
  return quiet ? kExitOk : kExitWarned;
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
      return kExitFailure;
    case StartupOutcome::kInputEnded:
      return startup.warnings > 0 ? kExitWarned : kExitOk;
  }
  return kExitFailure;
}

}  // namespace pw
