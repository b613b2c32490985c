// A generation run: reads one area's menu definition file and writes the display
// files of that area for every security level, reporting each step on the console.
#pragma once

#include <cstddef>

#include "app/shell_state.h"
#include "console/console.h"
#include "display/area_table.h"

namespace pw {

enum class RunOutcome {
  kBackToMenu,  // the run ended and its closing key was pressed
  kFailed,      // a failure screen was shown (menu definition file missing or unreadable)
  kInputEnded,  // the input ended at the closing key
};

// What a run did: how it ended, the display files it wrote, found already up to date,
// kept because they are read-only and differ, and could not write, and the warnings it
// showed on the way (files not written are counted apart, not among them).
struct RunReport {
  RunOutcome outcome = RunOutcome::kBackToMenu;
  std::size_t filesWritten = 0;
  std::size_t filesUpToDate = 0;
  std::size_t filesKept = 0;
  std::size_t filesNotWritten = 0;
  int warnings = 0;
};

// Runs the area's generation for the levels, paths and `menuTitle` of `state`, ends it
// with a line that counts the display files written, up to date, kept and not written,
// and
// waits for the closing key (none when `state.unattended`). Sets `state.confirmed` to 0
// (through the header) and changes nothing else of `state`.
RunReport runGeneration(Console& console, ShellState& state, const AreaSpec& spec);

}  // namespace pw
