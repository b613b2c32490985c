// What the sysop's page of a BBS's menus shows, collected from the BBS's own files: every
// area's colour screens as callers see them and the access matrix of which level sees
// which command.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "bbsdata/menu_entry.h"
#include "bbsdata/site_loader.h"
#include "display/area_table.h"
#include "display/notes.h"
#include "platform/result.h"
#include "viewer/screen_file.h"

namespace pw {

// Which level's menu shows which command: the entries that can show (not the filler
// nor an empty text), in file order, against the levels in the level list's order.
struct AccessMatrix {
  std::vector<std::size_t> commands;    // places in the entry list
  std::vector<std::vector<bool>> seen;  // seen[command][level]
};

// A command shows for a level when it is in one of the rows the level's display file
// holds: the rows the area's row builder gives, as many as the writer writes.
AccessMatrix buildAccessMatrix(const std::vector<MenuEntry>& entries,
                               const std::vector<std::string>& levels, const AreaSpec& spec);

bool seenByNoLevel(const AccessMatrix& matrix, std::size_t command);
bool seesNothing(const AccessMatrix& matrix, std::size_t level);

// One colour screen of an area, shown once for all the levels whose files hold the
// same bytes.
struct Picture {
  std::string fileName;             // the first level's file
  std::vector<std::string> levels;  // every level with these bytes
  ViewedScreen screen;
  std::optional<TallFileNote> tall;  // taller than a caller's 24 rows: its top scrolls away
};

struct AreaView {
  const AreaSpec* spec = nullptr;
  bool menuRead = false;
  std::vector<MenuEntry> entries;
  AccessMatrix matrix;
  std::vector<Picture> pictures;
  std::vector<std::string> flags;  // missing, stale or unreadable display files, and the like
  std::vector<std::string> notes;  // told but not flagged: read-only files kept as they are,
                                   // keys two commands share
};

struct MenuPage {
  std::string bbsName;  // as the menus show it: code page 437
  std::vector<std::string> levels;
  std::vector<std::string> warnings;  // the site's: DAILYLMT.DAT and the BBS name
  std::vector<std::string> notes;     // the site's notes: the BBS name cut
  std::vector<AreaView> areas;        // in the main menu's order

  std::size_t flagCount() const;
};

// Reads the site as the program does (PNLWRT.CFG found by `source`), the menu definition
// files and the display files, all read only. Fails, with the last thing tried, when
// the site's reading fails; the site's warnings and each area's check notes (the
// program's own texts) become flags.
Result<MenuPage> collectMenuPage(const ConfigSource& source);

}  // namespace pw
