// A check of one area: which of its display files are missing or differ from what its
// menu definition file now gives, with nothing written.
#pragma once

#include <cstddef>

#include "app/shell.h"
#include "console/console.h"
#include "display/area_table.h"

namespace pw {

// What a check found: whether it got to the end, and the files that are not up to date.
struct CheckReport {
  bool failed = false;    // a failure screen was shown (menu definition file missing or unreadable)
  std::size_t files = 0;  // display files looked at
  std::size_t notUpToDate = 0;  // of them missing, different, unreadable, or not nameable
};

// Reads the area's menu definition file as a run would (SFDOOR.MNU without cleaning
// it), compares every level's two display files with what a run would write, and lists
// each one that is not up to date, then a line that counts them. Writes, cleans and
// locks nothing, and waits for no key.
CheckReport runCheck(Console& console, ShellState& state, const AreaSpec& spec);

}  // namespace pw
