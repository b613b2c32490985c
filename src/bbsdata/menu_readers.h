// Readers of the menu definition files: the four command menus and SFDOOR.MNU.
#pragma once

#include <string>

#include "bbsdata/field_reader.h"
#include "bbsdata/menu_entry.h"

namespace pw {

// The command entries of `reader` (records of five fields: text is the 2nd, level the
// 4th) and the filler after them. At least one record is read; records past the
// kMaxEntries - 1 places are read and counted in `ignoredRecords`, not kept.
MenuRead parseCommandMenu(FieldReader& reader);

// Opens `path` (a command menu file that exists) and parses it; a file that cannot be
// opened or read gives `readFailure` and no entries.
MenuRead readCommandMenu(const std::string& path);

// The door list of `reader` (records of two fields): at most kMaxDoors doors with their
// keys, "Goodbye and Log Off", "Quit to Main Menu" and the filler when the count is odd.
// The records after the kMaxDoors-th are counted in `ignoredRecords`.
MenuRead parseDoorMenu(FieldReader& reader);

// Cleans `bbsPath`/SFDOOR.MNU (through SFDOOR.NEW), then opens and parses it. A failed
// cleaning gives `cleanFailure` and the file is read as it was; a file that cannot be
// opened or read gives `readFailure` and no entries. The file is found by its exact
// name, else ignoring case.
MenuRead readDoorMenu(const std::string& bbsPath);

}  // namespace pw
