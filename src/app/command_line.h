// The program's command line: what was asked for (the menu, a run without it, a check,
// the usage or the version) and the usage text, parsed from the arguments alone.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "display/area_table.h"

namespace pw {

enum class CommandMode {
  kMenu,     // no options that change the flow: the menu, as the sysop knows it
  kMake,     // make the areas' display files at once, without the menu
  kCheck,    // write nothing; tell which display files are out of date
  kHelp,     // the usage on standard output
  kVersion,  // the name and version
  kUsageError,
};

struct CommandLine {
  CommandMode mode = CommandMode::kMenu;
  std::string configPath;  // --config: empty when PNLWRT.CFG is to be looked for
  // The areas of --make and --check, in the area table's order (--check alone: all).
  std::vector<MenuArea> areas;
  std::string problem;  // kUsageError: what was wrong, for the line before the usage
};

// Parses `args` (without the program's name). Options: --help and -h (and /? where the
// host is Windows), --version, --config FILE, --make AREAS, --check [AREAS]; an option's
// value may follow it or be joined to it with "=". AREAS is a comma list of doors, main,
// message, files, sysop or all, in any case, blanks around its words allowed. Never
// fails: a line it cannot follow gives kUsageError with `problem` set.
CommandLine parseCommandLine(const std::vector<std::string_view>& args);

// The usage text for `program` (the name it was started by), lines ending in "\n".
std::string usageText(std::string_view program);

}  // namespace pw
