// The Doors/command choice of cleaning and reading a menu definition file and of
// building rows.
#include "display/area_menu.h"

#include "bbsdata/menu_readers.h"

namespace pw {

// An empty result means that no cleaning was tried, not that one found nothing to do. `name` is
// the file to open, while spec.sourceFile is passed along beside it.
std::optional<BbsFileCleaning> cleanAreaMenu(const AreaSpec& spec, const Directory& dir,
                                             std::string_view name, const LockWait& wait,
                                             const DirectoryLock* held) {
  if (!spec.isDoorArea) return std::nullopt;
  return cleanBbsFile(dir, name, spec.sourceFile, kDoorTempName, wait, held);
}

// Makes the same choice as cleanAreaMenu, so that a command area is never told of a cleaning that
// a run would not do.
Notices warningsOfAreaMenuCleaning(const AreaSpec& spec, const Directory& dir,
                                   std::string_view name) {
  if (!spec.isDoorArea) return {};
  return warningsOfACleaning(dir, name, spec.sourceFile);
}

Result<MenuRead> readAreaMenu(const AreaSpec& spec, const Directory& dir, std::string_view name) {
  return spec.isDoorArea ? readDoorMenu(dir, name) : readCommandMenu(dir, name);
}

MenuRead parseAreaMenu(const AreaSpec& spec, FieldReader& reader) {
  return spec.isDoorArea ? parseDoorMenu(reader) : parseCommandMenu(reader);
}

// Fills in the area's names itself, as it also has to hand makeNotice the number of ignored
// records, which areaNotice has no parameter for.
std::optional<Notice> ignoredRecordsNotice(const AreaSpec& spec, const MenuRead& read) {
  if (read.ignoredRecords == 0) return std::nullopt;
  Notice notice =
      makeNotice(spec.isDoorArea ? NoticeKind::kDoorsIgnored : NoticeKind::kCommandsIgnored,
                 std::string(spec.sourceFile), {}, {}, read.ignoredRecords);
  notice.areaName = spec.areaName;
  notice.sourceFile = spec.sourceFile;
  return notice;
}

// `entries` should come from readAreaMenu or parseAreaMenu with the same `spec`: all three choose
// by isDoorArea, which keeps reader and row builder matched.
std::vector<DisplayRow> buildLevelRows(const AreaSpec& spec, const std::vector<MenuEntry>& entries,
                                       std::string_view level) {
  return spec.isDoorArea ? buildDoorRows(entries, level) : buildCommandRows(entries, level, spec);
}

}  // namespace pw
