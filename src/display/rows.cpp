// The access filter, the cells and the pairing of a menu body, for command areas and Doors.
#include "display/rows.h"

#include "bbsdata/level_list.h"

namespace pw {

namespace {

constexpr char kDotLeader = '.';

const std::string& blankCell() {
  static const std::string kBlank(kCellWidth, ' ');
  return kBlank;
}

// Empty texts and the filler hold a place in the pairing but show nothing.
bool isBlankEntry(const MenuEntry& entry) {
  return entry.text.empty() || entry.text == FILLER_MARK;
}

std::string renderCommandCell(const MenuEntry& entry, const AreaSpec& spec) {
  std::string cell = " ";
  cell += std::string_view(entry.text).substr(0, static_cast<std::size_t>(spec.cellTextWidth));
  cell.resize(kCellWidth, ' ');
  return cell;
}

// Selects the entries that `level` may use and pairs them, first with second, third with
// fourth; a pair whose left cell shows nothing gives no row.
template <typename RenderCell>
std::vector<DisplayRow> pairSelected(const std::vector<MenuEntry>& entries, std::string_view level,
                                     RenderCell renderCell) {
  const double allowed = levelValue(level);
  std::vector<const MenuEntry*> selected;
  for (const MenuEntry& entry : entries) {
    if (allowed >= levelValue(entry.level)) selected.push_back(&entry);
  }
  auto cellOf = [&](const MenuEntry* entry) -> std::string {
    if (entry == nullptr || isBlankEntry(*entry)) return blankCell();
    return renderCell(*entry);
  };
  std::vector<DisplayRow> rows;
  for (std::size_t i = 0; i < selected.size(); i += 2) {
    std::string left = cellOf(selected[i]);
    if (left == blankCell()) continue;
    left += cellOf(i + 1 < selected.size() ? selected[i + 1] : nullptr);
    rows.push_back(std::move(left));
  }
  return rows;
}

}  // namespace

std::vector<DisplayRow> buildCommandRows(const std::vector<MenuEntry>& entries,
                                         std::string_view level, const AreaSpec& spec) {
  return pairSelected(entries, level,
                      [&spec](const MenuEntry& entry) { return renderCommandCell(entry, spec); });
}

std::vector<DisplayRow> buildDoorRows(const std::vector<MenuEntry>& doors, std::string_view level) {
  return pairSelected(doors, level, renderDoorCell);
}

std::string renderDoorCell(const MenuEntry& entry) {
  const auto width = static_cast<std::size_t>(areaSpec(MenuArea::Doors).cellTextWidth);
  const std::string_view text = std::string_view(entry.text).substr(0, width);
  // Keys are one letter, so the leader is never shorter than 3 dots; an odd longer key must
  // not make the count wrap around.
  const std::size_t used = text.size() + entry.key.size();
  const std::size_t dots = used < kCellWidth - 4 ? kCellWidth - 4 - used : 0;
  std::string cell;
  cell.reserve(kCellWidth);
  cell += " (";
  cell += entry.key;
  cell += ')';
  cell.append(dots, kDotLeader);
  cell += text;
  cell += ' ';
  return cell;
}

}  // namespace pw
