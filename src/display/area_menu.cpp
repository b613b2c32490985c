// The Doors/command choice of reading a menu definition file and building rows.
#include "display/area_menu.h"

#include "bbsdata/menu_readers.h"

namespace pw {

Result<MenuRead> readAreaMenu(const AreaSpec& spec, const Directory& dir, std::string_view name) {
  return spec.isDoorArea ? readDoorMenu(dir, name) : readCommandMenu(dir, name);
}

std::vector<DisplayRow> buildLevelRows(const AreaSpec& spec, const std::vector<MenuEntry>& entries,
                                       std::string_view level) {
  return spec.isDoorArea ? buildDoorRows(entries, level) : buildCommandRows(entries, level, spec);
}

}  // namespace pw
