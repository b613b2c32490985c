// Readers of the menu definition files: the four command menus and SFDOOR.MNU.
#pragma once

#include <string>

#include "bbsdata/field_reader.h"
#include "bbsdata/menu_entry.h"

namespace pw {

// The command entries of `reader` (records of five fields) and the filler after them.
MenuRead parseCommandMenu(FieldReader& reader);

// Opens `path` (a command menu file that exists) and parses it; a file that cannot be
// opened gives `readFailure` and no entries.
MenuRead readCommandMenu(const std::string& path);

// The door list of `reader` (records of two fields): at most kMaxDoors doors with their
// keys, "Goodbye and Log Off", "Quit to Main Menu" and the filler when the count is odd.
MenuRead parseDoorMenu(FieldReader& reader);

// Cleans `bbsPath`/SFDOOR.MNU (through SFDOOR.NEW), then opens and parses it. A failed
// cleaning gives `cleanFailure` and the file is read as it was; a file that cannot be
// opened gives `readFailure` and no entries.
MenuRead readDoorMenu(const std::string& bbsPath);

}  // namespace pw
