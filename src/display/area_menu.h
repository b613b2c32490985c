// An area's menu definition file read and a level's rows built, the same for every
// area: the one place where Doors and the command areas part ways.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/menu_entry.h"
#include "display/area_table.h"
#include "display/rows.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

// Reads the area's menu definition file `name` (as found) in the BBS directory `dir` by
// the area's reader; SFDOOR.MNU is read as its cleaning leaves it, without cleaning it.
// Fails when the file cannot be opened or a read fails.
Result<MenuRead> readAreaMenu(const AreaSpec& spec, const Directory& dir, std::string_view name);

// The rows `level` gets in the area, by the area's row builder.
std::vector<DisplayRow> buildLevelRows(const AreaSpec& spec, const std::vector<MenuEntry>& entries,
                                       std::string_view level);

}  // namespace pw
