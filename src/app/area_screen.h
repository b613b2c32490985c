// The screen of one area's run or check, drawn over the area's plan: the menu definition
// file read, the totals, each level's progress line, every notice, the closing line.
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
  std::size_t filesChanged = 0;  // put or changed by another program while the run made them
  std::size_t filesNotWritten = 0;
  int warnings = 0;
};

// Runs the area's generation for the site of `state`, ends it with a line that counts
// the display files written, up to date, kept and not written, and waits for the
// closing key (none when `state.unattended`).
RunReport runGeneration(Console& console, const ShellState& state, const AreaSpec& spec);

// What a check found: whether it got to the end, the files that are not up to date and
// the warnings a run would give besides.
struct CheckReport {
  bool failed = false;    // a failure screen was shown (menu definition file missing or unreadable)
  std::size_t files = 0;  // display files looked at
  std::size_t notUpToDate = 0;  // of them missing, different or unreadable
  int warnings = 0;             // the other notes and warnings a run would give
};

// Reads the area's menu definition file as a run would (SFDOOR.MNU without cleaning
// it), lists the warnings a run would give and every display file a run would change
// or keep, then a line that counts them. Writes, cleans and locks nothing, and waits
// for no key.
CheckReport runCheck(Console& console, const ShellState& state, const AreaSpec& spec);

}  // namespace pw
