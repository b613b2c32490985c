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
  LevelList levels;
  std::string menuTitle;
  std::string areaName;
  int confirmed = 0;
  // Made from a command line, not the menu: nothing is confirmed or waited for.
  bool unattended = false;
  // A check: no BBS file is cleaned and nothing is written or locked.
  bool writesNothing = false;
  std::string configFile;  // the PNLWRT.CFG that start-up read
  // The BBS and display directories, opened by start-up's reading and held to the end.
  Directory bbsDir;
  Directory displayDir;
};

}  // namespace pw
