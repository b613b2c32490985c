// Start-up: the site read (PNLWRT.CFG, the directories, the BBS name, the level list)
// and its first screen, warnings and failure screens drawn from what was read.
#pragma once

#include <string>

#include "app/shell_state.h"
#include "bbsdata/site_loader.h"
#include "console/console.h"

namespace pw {

enum class StartupOutcome {
  kMenu,        // every check passed: the menu follows
  kFailed,      // a failure screen was shown
  kInputEnded,  // the input ended at the warnings' prompt
};

// What start-up did: how it ended and the warnings it showed on the first screen (after
// a failure screen, which says all that matters, they are not counted).
struct StartupReport {
  StartupOutcome outcome = StartupOutcome::kMenu;
  int warnings = 0;
};

// Start-up: the first screen, the site read with loadSite's rules (DAILYLMT.DAT cleaned
// first unless `state.writesNothing`) into `state.site`, as far as it got; a failure
// screen for the check that fails.
StartupReport runStartup(Console& console, ShellState& state, const ConfigSource& source);
// Start-up with PNLWRT.CFG in `workDir` alone.
StartupReport runStartup(Console& console, ShellState& state, const std::string& workDir);

}  // namespace pw
