// A generation run: reads one area's menu definition file and writes the display
// files of that area for every security level, reporting each step on the console.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/file_system.h"
#include "bbsdata/level_list.h"
#include "console/console.h"
#include "display/area_table.h"

namespace pw {

// The second line of the failure screens about the BBS's files.
inline constexpr std::string_view kCheckConfigLine =
    "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.";

// The warning after a failed cleaning of `file`: left as it was, or cleaned but not
// made durable when only the directory sync after the replacement failed.
std::string cleaningWarning(std::string_view file, const FsError& failure);

struct GenerationInput {
  const std::string& bbsPath;
  const std::string& displayPath;
  const LevelList& levels;
  const std::string& menuTitle;
};

// Runs the area's generation and waits for the closing key. Returns nullopt when the
// shell goes on, else the exit status: 1 after the failure screen of a menu definition
// file that is missing or cannot be read, 0 when the input ended at the closing key.
std::optional<int> runGeneration(Console& console, int& confirmed, const AreaSpec& spec,
                                 const GenerationInput& input);

}  // namespace pw
