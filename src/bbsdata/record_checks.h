// What the BBS's own files will do that the sysop may not expect, found in what the
// readers read: levels that are not numbers as written, records out of line with the
// file's lines, command texts with control bytes. Told as warnings; nothing is changed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/menu_entry.h"

namespace pw {

enum class RecordWarningKind {
  kLevelNotWhole,      // a command's level holds a number that stops before its end ("2S5")
  kLevelNoNumber,      // a command's level holds no digit ("abc", empty): read as 0
  kRecordInsideLine,   // the first record that begins inside a line (texts shifted from it)
  kBlankLineInMenu,    // the first blank line between records (texts shifted after it)
  kControlBytes,       // a command's text holds control bytes, kept as they are
  kListLevelNotWhole,  // a DAILYLMT.DAT level whose number stops before its end
  kListLevelNoNumber,  // a DAILYLMT.DAT level with no digit: its menus are level 0's
};

struct RecordWarning {
  RecordWarningKind kind = RecordWarningKind::kLevelNotWhole;
  std::string file;  // the file's name as found, "SFMAIN.MNU"
  std::size_t line = 0;
  std::string text;   // the command's text as read (for a shift: the text the record now shows)
  std::string level;  // the level as read
  double value = 0;   // the level's value
};

// The warnings on the records of `read`, the menu definition file `fileName`, in the
// order of its lines: levels, control bytes, and the first record out of line with the
// lines (once per file). A record read out of line gets no warning of its own beyond
// that one: its fields are not what the sysop wrote.
std::vector<RecordWarning> menuRecordWarnings(std::string_view fileName, const MenuRead& read);

// The warnings on the levels of the level file `fileName`, `levels` being its level texts
// one per line in file order (as read, before blank and repeated levels are dropped):
// one for each level text, at its first line, that is not a number as written. Blank
// levels are not told (they are left out).
std::vector<RecordWarning> levelListWarnings(std::string_view fileName,
                                             const std::vector<std::string>& levels);

// The line that tells `warning` to the sysop, for example "SFMAIN.MNU line 9: the level
// of "(S)ysop Functions" is "2S5", read as 2: every caller of level 2 and above sees it."
std::string recordWarningText(const RecordWarning& warning);

// `text` as a message quotes it: each control byte as ^ and a character (ESC as ^[, BEL
// as ^G, 0x7F as ^?), cut to `width` characters with "..." when longer.
std::string visibleText(std::string_view text, std::size_t width);

// visibleText(`text`, `width`) between double quotes.
std::string quotedText(std::string_view text, std::size_t width);

}  // namespace pw
