// The access filter and the two-column rows of a menu body, for command areas and Doors.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/menu_entry.h"
#include "display/area_table.h"

namespace pw {

inline constexpr std::size_t kCellWidth = 32;

// One row of a menu body: two cells of kCellWidth bytes, 64 in all, no frame or colour.
using DisplayRow = std::string;

// Where the two cells of one row come from: places in the entry list, kNoEntry for the
// empty right side of an odd last pair.
inline constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
struct RowSources {
  std::size_t left = kNoEntry;
  std::size_t right = kNoEntry;
};

// True for an entry that holds a place in the pairing but shows nothing: an empty text
// or the filler.
bool isBlankEntry(const MenuEntry& entry);

// The entries behind each row that `level` gets in the area (command or Doors rows, as
// `spec.isDoorArea` says): row k of buildCommandRows/buildDoorRows is made of entries
// left and right of element k.
std::vector<RowSources> rowSources(const std::vector<MenuEntry>& entries, std::string_view level,
                                   const AreaSpec& spec);

// The rows of `level` for a command area: entries it may use, paired in list order.
std::vector<DisplayRow> buildCommandRows(const std::vector<MenuEntry>& entries,
                                         std::string_view level, const AreaSpec& spec);

// The rows of `level` for Doors: bracketed key, dot leader, right-aligned text.
std::vector<DisplayRow> buildDoorRows(const std::vector<MenuEntry>& doors, std::string_view level);

// The 32-byte door cell of an entry that is not blank.
std::string renderDoorCell(const MenuEntry& entry);

}  // namespace pw
