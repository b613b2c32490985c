// The main menu loop, the confirmation prompt before a run and the two help pages.
#pragma once

#include <optional>

#include "app/shell_state.h"
#include "console/console.h"
#include "display/area_table.h"

namespace pw {

// The main menu until Exit; returns the program's exit status, which tells a script
// whether warnings were shown (`startupWarnings` of them before the menu, and those of
// the runs) and whether a run left display files unwritten.
int runMainMenu(Console& console, const ShellState& state, int startupWarnings);

// The prompt before a run of the area `spec`: true when the answer is yes ('y' or 'Y'),
// false for any other key, none when the input ended.
std::optional<bool> askConfirmation(Console& console, const AreaSpec& spec);

// The two help pages. False when the input ended.
bool showHelp(Console& console);

}  // namespace pw
