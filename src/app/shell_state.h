// The state the shell keeps while the program runs, which start-up fills and the menu,
// the runs and the checks read.
#pragma once

#include <string>

#include "bbsdata/level_list.h"
#include "bbsdata/site_config.h"
#include "platform/file_system.h"

namespace pw {

struct ShellState {
  SiteConfig config;
  // The BBS and display directories, held from start-up to the end of the program.
  Directory bbsDir;
  Directory displayDir;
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

}  // namespace pw
