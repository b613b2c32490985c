// Readers of the menu definition files: the four command menus and SFDOOR.MNU.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/cleaner.h"
#include "bbsdata/field_reader.h"
#include "bbsdata/menu_entry.h"
#include "codec/fixed_names.h"
#include "platform/result.h"

namespace pw {

// The command entries of `reader` (records of five fields: text is the 2nd, level the
// 4th) and the filler after them. At least one record is read (an empty one from empty
// data, which `records` does not count); records past the kMaxEntries - 1 places are
// read and counted in `ignoredRecords`, not kept.
MenuRead parseCommandMenu(FieldReader& reader);

// Opens `name` (a command menu file that exists) in the BBS directory `dir` and parses
// it. Fails when the file cannot be opened or a read fails.
Result<MenuRead> readCommandMenu(const Directory& dir, std::string_view name);

// The door list of `reader` (records of two fields): at most kMaxDoors doors with their
// keys, "Goodbye and Log Off", "Quit to Main Menu" and the filler when the count is odd.
// The records after the kMaxDoors-th are counted in `ignoredRecords`; `records` counts
// the doors of the file, not the two fixed entries or the filler.
MenuRead parseDoorMenu(FieldReader& reader);

// Opens `name` (SFDOOR.MNU as found) in `dir` and parses it as the cleaning leaves it, whether or
// not it could be cleaned in place (doubled CRs made one as they are read, the data ended at its
// first Ctrl-Z). Fails when the file cannot be opened or a read fails.
Result<MenuRead> readDoorMenu(const Directory& dir, std::string_view name);

}  // namespace pw
