// The operator shell: the state the program keeps while it runs, start-up with its
// checks, the main menu loop, the help pages and the confirmation prompt.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/level_list.h"
#include "bbsdata/site_config.h"
#include "console/console.h"
#include "display/area_table.h"
#include "platform/result.h"

namespace pw {

// Exit statuses, for scripts and nightly events: 0 when everything asked for was done,
// 1 after a failure screen, 2 when the program reached Exit (or the end of its input)
// after showing a warning on the way. (A signal gives 128 + its number: 130 for Ctrl-C.)
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitWarned = 2;

struct ShellState {
  SiteConfig config;
  LevelList levels;
  std::string menuTitle;
  std::string areaName;
  int confirmed = 0;
  // Made from a command line, not the menu: nothing is confirmed or waited for.
  bool unattended = false;
  // A check: no BBS file is cleaned and nothing is written or locked.
  bool writesNothing = false;
  std::string configFile;  // the PNLWRT.CFG that start-up read
};

// Where start-up takes PNLWRT.CFG from.
struct ConfigSource {
  std::string file;        // given on the command line: this file and nothing else
  std::string workDir;     // otherwise PNLWRT.CFG here,
  std::string programDir;  // then beside the program (empty: nowhere else)
};

// What the shell is to do after start-up.
enum class ShellMode {
  kMenu,   // the main menu until Exit
  kMake,   // make the areas' display files, then end
  kCheck,  // tell which display files of the areas are not up to date, writing nothing
};

struct ShellRequest {
  ConfigSource config;
  ShellMode mode = ShellMode::kMenu;
  std::vector<MenuArea> areas;  // kMake, kCheck: in the area table's order
};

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

// Start-up: the first screen, the configuration and its checks, the level list, which
// fill `state.config` and `state.levels`. Relative paths in PNLWRT.CFG are taken from
// the directory of the file read (the current one when it was found there).
StartupReport runStartup(Console& console, ShellState& state, const ConfigSource& source);
// Start-up with PNLWRT.CFG in `workDir` alone.
StartupReport runStartup(Console& console, ShellState& state, const std::string& workDir);

// The main menu until Exit; returns the program's exit status, which tells a script
// whether warnings were shown (`startupWarnings` of them before the menu, and those of
// the runs).
int runMainMenu(Console& console, ShellState& state, int startupWarnings);

// The prompt for `state.areaName`; sets `state.confirmed`. False when the input ended.
bool askConfirmation(Console& console, ShellState& state);

// The two help pages. False when the input ended.
bool showHelp(Console& console, ShellState& state);

// Start-up, then the menu or the areas asked for: the whole program on `console`.
// Returns the exit status.
int runShell(Console& console, const ShellRequest& request);
// Start-up with PNLWRT.CFG in `workDir` alone, then the menu.
int runShell(Console& console, const std::string& workDir);

}  // namespace pw
