// The whole program behind its command line: start-up, then the menu, the runs or the
// checks asked for.
#pragma once

#include <string>
#include <vector>

#include "bbsdata/site_loader.h"
#include "console/console.h"
#include "display/area_table.h"

namespace pw {

// What the shell is to do after start-up.
enum class ShellMode {
  kMenu,   // the main menu until Exit
  kMake,   // make the areas' display files, then end
  kCheck,  // tell all a run of the areas would, writing nothing
};

struct ShellRequest {
  ConfigSource config;
  ShellMode mode = ShellMode::kMenu;
  std::vector<MenuArea> areas;  // kMake, kCheck: in the area table's order
};

// Start-up, then the menu or the areas asked for: the whole program on `console`.
// Returns the exit status (exitStatus of what was told).
int runShell(Console& console, const ShellRequest& request);
// Start-up with PNLWRT.CFG in `workDir` alone, then the menu.
int runShell(Console& console, const std::string& workDir);

}  // namespace pw
