// The main menu loop, the confirmation prompt before a run and the two help pages.
#pragma once

#include "app/shell_state.h"
#include "console/console.h"
#include "display/area_table.h"

namespace pw {

// The area's title and name in `state`, as a choice at the menu sets them.
void chooseArea(ShellState& state, const AreaSpec& spec);

// The main menu until Exit; returns the program's exit status, which tells a script
// whether warnings were shown (`startupWarnings` of them before the menu, and those of
// the runs) and whether a run left display files unwritten.
int runMainMenu(Console& console, ShellState& state, int startupWarnings);

// The prompt for `state.areaName`; sets `state.confirmed`. False when the input ended.
bool askConfirmation(Console& console, ShellState& state);

// The two help pages. False when the input ended.
bool showHelp(Console& console, ShellState& state);

}  // namespace pw
