// An area's menu definition file cleaned, read and told of, and a level's rows built,
// the same for every area: the one place where Doors and the command areas part ways
// in reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/bbs_file_cleaning.h"
#include "bbsdata/field_reader.h"
#include "bbsdata/menu_entry.h"
#include "bbsdata/notice.h"
#include "bbsdata/work_lock.h"
#include "display/area_table.h"
#include "display/rows.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

// Cleans the area's menu definition file `name` in `dir` before it is read, when it is a
// file the cleaning keeps (SFDOOR.MNU; the command menus are read as they are): none
// for a command area. `wait` is told while another copy holds the lock; `held`, the
// display directory's lock, stands for the BBS directory's when both are one directory.
std::optional<BbsFileCleaning> cleanAreaMenu(const AreaSpec& spec, const Directory& dir,
                                             std::string_view name, const LockWait& wait,
                                             const DirectoryLock* held = nullptr);

// What cleanAreaMenu would tell of the file's content, found by reading alone.
Notices warningsOfAreaMenuCleaning(const AreaSpec& spec, const Directory& dir,
                                   std::string_view name);

// Reads the area's menu definition file `name` (as found) in the BBS directory `dir` by
// the area's reader; SFDOOR.MNU is read as its cleaning leaves it, without cleaning it.
// Fails when the file cannot be opened or a read fails.
Result<MenuRead> readAreaMenu(const AreaSpec& spec, const Directory& dir, std::string_view name);

// The area's menu definition records in `reader`, by the area's parser.
MenuRead parseAreaMenu(const AreaSpec& spec, FieldReader& reader);

// The warning that records of the area's menu definition file past what its list holds
// were ignored; none when there were none.
std::optional<Notice> ignoredRecordsNotice(const AreaSpec& spec, const MenuRead& read);

// The rows `level` gets in the area, by the area's row builder.
std::vector<DisplayRow> buildLevelRows(const AreaSpec& spec, const std::vector<MenuEntry>& entries,
                                       std::string_view level);

}  // namespace pw
