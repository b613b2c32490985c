// Notes on what a menu's callers are shown that the menu definition file does not say as
// written: a command text cut to its cell, and one clash of keys told once for all the
// levels that meet it. Notes change no status.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/menu_entry.h"
#include "bbsdata/notice.h"
#include "display/area_table.h"
#include "display/art.h"
#include "display/notes.h"
#include "display/rows.h"

namespace pw {

// A command (or door) whose text is longer than its cell, so that callers see its start.
struct CutText {
  std::string file;  // the menu definition file, as found
  std::size_t line = 0;
  std::string text;   // the whole text
  std::string shown;  // what the cell shows of it
};

// The commands of `menu` (the area's menu definition file `fileName`) that at least one
// of `levels` sees and whose text its cell cuts, once each, in file order.
std::vector<CutText> findCutTexts(std::string_view fileName, const MenuRead& menu,
                                  const std::vector<std::string>& levels, const AreaSpec& spec);

// "SFMAIN.MNU line 4: the text "(M)essage Areas and a very long name" is longer than its
// cell and is shown as "(M)essage Areas and a very lo"."
std::string noteText(const CutText& cut);

// One clash of keys, the same commands with the same key, and every level that meets it.
struct SharedKeyClash {
  std::vector<std::string> levels;  // in the order of the level list
  std::string_view areaName;
  char key = 0;
  std::vector<std::string> commands;
};

// `clashes` (findKeyClashes's, level by level) with the clashes of the same key and the
// same commands made one, in the order of their first level.
std::vector<SharedKeyClash> shareKeyClashes(const std::vector<KeyClash>& clashes);

// "Levels 20, 50 and 100 see two Main commands with the key M: "(M)essage Areas" and
// "(M)ain Menu Again"."; with one level, as noteText of its KeyClash.
std::string noteText(const SharedKeyClash& clash);

// The notes on the area that hold whatever its display files now are, once each: the
// clashes of keys (one for all the levels that meet the same one), then the texts cut to
// their cells, from `menu`, the area's menu definition file `menuName`, and `levels`.
Notices menuNotes(const AreaSpec& spec, std::string_view menuName, const MenuRead& menu,
                  const std::vector<std::string>& levels);

// The rows a caller's screen needs for a menu of `writtenRows` rows without art, from its
// clear to the row the cursor is left on (where the BBS writes its prompt).
std::size_t menuHeight(const AreaSpec& spec, std::size_t writtenRows);

// The note on the .CLR `colourName` that a run writes from `rows`, `menuTitle` and `art`
// when it is taller than a caller's screen; none when it fits.
std::optional<Notice> tallMenuNotice(const AreaSpec& spec, std::string_view colourName,
                                     const std::string& level, std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows, const AreaArt& art);

}  // namespace pw
