// Lookups into the table of the five menu areas.
#include "display/area_table.h"

#include <cstddef>

#include "codec/ascii_text.h"

namespace pw {

namespace {

constexpr bool rowsInAreaOrder() {
  for (std::size_t i = 0; i < kAreaTable.size(); ++i) {
    if (kAreaTable[i].area != static_cast<MenuArea>(i)) return false;
  }
  return true;
}
// areaSpec indexes the table by the area's value.
static_assert(rowsInAreaOrder(), "kAreaTable must hold one row per MenuArea, in enum order");

}  // namespace

const AreaSpec* findAreaByDigit(char digit) {
  for (const AreaSpec& spec : kAreaTable) {
    if (spec.menuDigit == digit) return &spec;
  }
  return nullptr;
}

const AreaSpec* findAreaByName(std::string_view name) {
  for (const AreaSpec& spec : kAreaTable) {
    if (equalIgnoringAsciiCase(spec.areaName, name)) return &spec;
  }
  return nullptr;
}

const AreaSpec& areaSpec(MenuArea area) {
  return kAreaTable[static_cast<std::size_t>(area)];
}

}  // namespace pw
