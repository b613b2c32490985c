// The access filter, the cells and the pairing of a menu body, for command areas and Doors.
#include "display/rows.h"

#include "bbsdata/level_list.h"

namespace pw {

namespace {

constexpr char kDotLeader = '.';

// The text a command cell shows: what fits of the entry's text.
std::string_view commandCellText(const MenuEntry& entry, const AreaSpec& spec) {
  return std::string_view(entry.text).substr(0, static_cast<std::size_t>(spec.cellTextWidth));
}

// True when the entry's cell would show nothing: no entry, an empty text, the filler, or
// a command whose text is only blanks. A door cell always shows its key.
bool showsNothing(const std::vector<MenuEntry>& entries, std::size_t place, const AreaSpec& spec) {
  if (place == kNoEntry || isBlankEntry(entries[place])) return true;
  if (spec.isDoorArea) return false;
  return commandCellText(entries[place], spec).find_first_not_of(' ') == std::string_view::npos;
}

// Appends the cell of one side of a pair to `row`.
void appendCell(std::string& row, const std::vector<MenuEntry>& entries, std::size_t place,
                const AreaSpec& spec) {
  const std::size_t start = row.size();
  if (place != kNoEntry && !isBlankEntry(entries[place])) {
    if (spec.isDoorArea) {
      row += renderDoorCell(entries[place]);
    } else {
      row += ' ';
      row += commandCellText(entries[place], spec);
    }
  }
  row.resize(start + kCellWidth, ' ');
}

std::vector<DisplayRow> rowsOf(const std::vector<MenuEntry>& entries, std::string_view level,
                               const AreaSpec& spec) {
  std::vector<DisplayRow> rows;
  for (const RowSources& sources : rowSources(entries, level, spec)) {
    DisplayRow& row = rows.emplace_back();
    row.reserve(2 * kCellWidth);
    appendCell(row, entries, sources.left, spec);
    appendCell(row, entries, sources.right, spec);
  }
  return rows;
}

}  // namespace

bool isBlankEntry(const MenuEntry& entry) {
  return entry.text.empty() || entry.text == FILLER_MARK;
}

// Selects the entries that `level` may use and pairs them, first with second, third with
// fourth; a pair whose left cell shows nothing gives no row.
std::vector<RowSources> rowSources(const std::vector<MenuEntry>& entries, std::string_view level,
                                   const AreaSpec& spec) {
  const double allowed = levelValue(level);
  std::vector<std::size_t> selected;
  for (std::size_t place = 0; place < entries.size(); ++place) {
    if (allowed >= levelValue(entries[place].level)) selected.push_back(place);
  }
  std::vector<RowSources> rows;
  for (std::size_t i = 0; i < selected.size(); i += 2) {
    if (showsNothing(entries, selected[i], spec)) continue;
    rows.push_back({selected[i], i + 1 < selected.size() ? selected[i + 1] : kNoEntry});
  }
  return rows;
}

std::vector<DisplayRow> buildCommandRows(const std::vector<MenuEntry>& entries,
                                         std::string_view level, const AreaSpec& spec) {
  return rowsOf(entries, level, spec);
}

std::vector<DisplayRow> buildDoorRows(const std::vector<MenuEntry>& doors, std::string_view level) {
  return rowsOf(doors, level, areaSpec(MenuArea::Doors));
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
