// A generation run: reads one area's menu definition file and writes the display
// files of that area for every security level, reporting each step on the console.
#pragma once

#include <string>

#include "bbsdata/level_list.h"
#include "console/console.h"
#include "display/area_table.h"

namespace pw {

struct GenerationInput {
  const std::string& bbsPath;
  const std::string& displayPath;
  const LevelList& levels;
  const std::string& menuTitle;
  int& warnings;  // the shell's count of warnings shown, added to by the run
};

enum class RunOutcome {
  kBackToMenu,  // the run ended and its closing key was pressed
  kFailed,      // a failure screen was shown (menu definition file missing or unreadable)
  kInputEnded,  // the input ended at the closing key
};

// Runs the area's generation, ends it with a line that counts the display files
// written and not written, and waits for the closing key.
RunOutcome runGeneration(Console& console, int& confirmed, const AreaSpec& spec,
                         const GenerationInput& input);

}  // namespace pw
