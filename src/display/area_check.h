// What a run of one area would find and tell, found without writing: the notices on its
// levels' names and on its display files, as values that the check, the run and the
// viewer's page all draw from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/menu_entry.h"
#include "bbsdata/notice.h"
#include "display/area_table.h"
#include "display/art.h"
#include "display/rows.h"
#include "platform/file_system.h"

namespace pw {

// A notice about the area `spec`: its names filled in for the text.
Notice areaNotice(const AreaSpec& spec, NoticeKind kind, std::string file, std::string level = {},
                  std::string detail = {});

// The names of the levels so far, as DOS sees them, for the case-clash notes.
using DosNameOwners = std::map<std::string, std::string>;  // a .CLR's DOS name -> its level

// What keeps `level`'s display files from being made, or a BBS under DOS from opening
// them by the names it asks for: a level that names no file, a name DOS cannot open, a
// name that differs from an earlier level's (in `owners`) only in case.
std::optional<Notice> levelNameNote(const AreaSpec& spec, const std::string& level,
                                    DosNameOwners& owners);

// The display files in `listing` that look made by the area (its prefix, a level of
// digits, .CLR or .BBS, in any case) but that none of `levels` makes.
Notices filesOfNoLevel(const AreaSpec& spec, const DirectoryListing& listing,
                       const std::vector<std::string>& levels);

// One level of an area's plan: its rows, and what keeps its files from being named or
// opened by a BBS under DOS (levelNameNote, over the levels before it).
struct LevelPlan {
  std::string level;
  std::vector<DisplayRow> rows;
  std::optional<Notice> nameNote;
};

// An area checked: every note on its files in the order a run tells them (level by
// level, then the files no level makes; the notes on what a level's callers meet, its
// tall menu, among them, which a run tells after every warning), and the counts. The
// notes on the menus as a whole are the plan's (menuNotes).
struct AreaCheck {
  Notices notes;
  std::size_t files = 0;      // display files the levels make
  std::size_t outOfDate = 0;  // of them, the ones a run would write
};

// Checks the area's display files in `dir` (listed in `listing`) against what the writer
// would write from `menuTitle` and the rows of each of `levels`. `menuFileTime` is the menu
// definition file's time of last change: a differing file older than it is blamed on it, else on
// the area's art (`art`, which every level's files hold) when older than that. Writes nothing.
AreaCheck checkArea(const AreaSpec& spec, const std::vector<LevelPlan>& levels,
                    std::string_view menuTitle, const Directory& dir,
                    const DirectoryListing& listing, std::optional<std::int64_t> menuFileTime,
                    const AreaArtRead& art = {});

}  // namespace pw
