// A check of one area: everything a run of it would tell, the display files it would
// change among them, with nothing written.
#pragma once

#include <cstddef>

#include "app/shell_state.h"
#include "console/console.h"
#include "display/area_table.h"

namespace pw {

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
CheckReport runCheck(Console& console, ShellState& state, const AreaSpec& spec);

}  // namespace pw
