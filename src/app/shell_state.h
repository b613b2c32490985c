// The state the shell keeps while the program runs, which start-up fills and the menu,
// the runs and the checks read.
#pragma once

#include "bbsdata/site_loader.h"

namespace pw {

struct ShellState {
  // Start-up's reading: the configuration, the level list and the BBS and display
  // directories, held open to the end.
  Site site;
  // Made from a command line, not the menu: nothing is confirmed or waited for.
  bool unattended = false;
  // A check: no BBS file is cleaned and nothing is written or locked.
  bool writesNothing = false;
};

}  // namespace pw
