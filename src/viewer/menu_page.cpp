// Collecting what the page of a BBS's menus shows: the configuration, the level list,
// each area's menu definition file and the display files, all only read.
#include "viewer/menu_page.h"

#include "bbsdata/level_list.h"
#include "bbsdata/menu_readers.h"
#include "bbsdata/site_config.h"
#include "display/display_writer.h"
#include "display/rows.h"
#include "platform/file_system.h"

namespace pw {
namespace {

// Relative paths in PNLWRT.CFG are taken from the directory the program runs in.
std::string configuredPath(const std::string& dir, const std::string& path) {
  const std::string line = removeTrailingSeparator(path);
  if (line.empty()) return line;
  return pathFromDirectory(dir, line);
}

// A file that cannot be opened because nothing of that name is there (or only a
// directory) is missing; any other failure is one of reading it.
bool isMissing(const Error& error) {
  return error.kind == ErrorKind::kNotFound || error.kind == ErrorKind::kIsDirectory;
}

struct AreaFile {
  std::string bytes;
  Picture picture;
};

// Flags each of the level's files that does not hold what the menu file now gives, by
// the writer's own rules; a read-only file is the sysop's own and is not flagged.
void flagStaleFiles(AreaView& view, const DirectoryListing& listing, const std::string& level,
                    const std::string& menuTitle) {
  const AreaSpec& spec = *view.spec;
  const std::vector<DisplayRow> rows = spec.isDoorArea
                                           ? buildDoorRows(view.entries, level)
                                           : buildCommandRows(view.entries, level, spec);
  Result<LevelFilesCheck> check = checkDisplayFiles(spec, listing, level, menuTitle, rows);
  if (!check) return;
  for (const DisplayFileCheck* file : {&check->colour, &check->plain}) {
    const std::string name(fileNameOf(file->path));
    if (file->state == DisplayFileState::kOutOfDate) {
      view.flags.push_back(name + " is not what " + std::string(spec.sourceFile) +
                           " now gives: run the " + std::string(spec.areaName) + " area again");
    } else if (file->state == DisplayFileState::kUnreadable) {
      view.flags.push_back(name + " (level " + level +
                           ") cannot be read: " + file->problem->reason);
    }
  }
}

void collectPictures(AreaView& view, const std::string& displayPath,
                     const std::vector<std::string>& levels, const std::string& menuTitle) {
  const AreaSpec& spec = *view.spec;
  const DirectoryListing listing = listDirectory(displayPath);
  std::vector<AreaFile> files;
  for (const std::string& level : levels) {
    Result<DisplayFileNames> names = displayFileNames(spec, level);
    if (!names) {
      view.flags.push_back("level " + level + ": its text cannot name a display file");
      continue;
    }
    const std::string path = findListedFile(listing, names->colour);
    Result<FileBytes> read = readFileUpTo(path, kMaxViewBytes, SpecialFiles::kRead);
    if (!read && isMissing(read.error())) {
      view.flags.push_back(names->colour + " (level " + level + ") is missing: run the " +
                           std::string(spec.areaName) + " area");
      continue;
    }
    if (!read) {
      view.flags.push_back(names->colour + " (level " + level +
                           ") cannot be read: " + read.error().reason);
      continue;
    }
    std::string& bytes = read->bytes;
    if (view.menuRead) flagStaleFiles(view, listing, level, menuTitle);
    AreaFile* same = nullptr;
    for (AreaFile& file : files) {
      if (file.bytes == bytes) same = &file;
    }
    if (same != nullptr) {
      same->picture.levels.push_back(level);
      continue;
    }
    AreaFile file;
    file.picture.fileName = std::string(fileNameOf(path));
    file.picture.levels.push_back(level);
    file.picture.screen = parseDisplayFile(bytes, read->truncated);
    file.picture.tall = tallFileNote(file.picture.fileName, bytes);
    if (file.picture.screen.problems.any()) {
      view.flags.push_back(file.picture.fileName + " is not as the program writes it: " +
                           problemReport(file.picture.screen.problems));
    }
    file.bytes = std::move(bytes);
    files.push_back(std::move(file));
  }
  for (AreaFile& file : files) view.pictures.push_back(std::move(file.picture));
}

}  // namespace

AccessMatrix buildAccessMatrix(const std::vector<MenuEntry>& entries,
                               const std::vector<std::string>& levels, const AreaSpec& spec) {
  AccessMatrix matrix;
  std::vector<std::size_t> rowOf(entries.size(), kNoEntry);
  for (std::size_t place = 0; place < entries.size(); ++place) {
    if (isBlankEntry(entries[place])) continue;
    rowOf[place] = matrix.commands.size();
    matrix.commands.push_back(place);
  }
  matrix.seen.assign(matrix.commands.size(), std::vector<bool>(levels.size(), false));
  for (std::size_t l = 0; l < levels.size(); ++l) {
    const std::vector<RowSources> sources = rowSources(entries, levels[l], spec);
    const std::vector<DisplayRow> rows = spec.isDoorArea
                                             ? buildDoorRows(entries, levels[l])
                                             : buildCommandRows(entries, levels[l], spec);
    const std::size_t written = writtenRowCount(spec, rows);
    for (std::size_t r = 0; r < written && r < sources.size(); ++r) {
      for (std::size_t place : {sources[r].left, sources[r].right}) {
        if (place != kNoEntry && rowOf[place] != kNoEntry) matrix.seen[rowOf[place]][l] = true;
      }
    }
  }
  return matrix;
}

bool seenByNoLevel(const AccessMatrix& matrix, std::size_t command) {
  for (bool seen : matrix.seen[command]) {
    if (seen) return false;
  }
  return true;
}

bool seesNothing(const AccessMatrix& matrix, std::size_t level) {
  for (const std::vector<bool>& row : matrix.seen) {
    if (row[level]) return false;
  }
  return true;
}

std::size_t MenuPage::flagCount() const {
  std::size_t count = 0;
  for (const AreaView& area : areas) count += area.flags.size();
  return count;
}

Result<MenuPage> collectMenuPage(const std::string& dir) {
  Result<SiteConfig> config = readSiteConfig(dir);
  if (!config) return config.error();
  const std::string bbsPath = configuredPath(dir, config->bbsPath);
  const std::string displayPath = configuredPath(dir, config->displayPath);
  if (!isDirectory(bbsPath)) return Error{bbsPath, "the BBS directory is not a directory"};
  if (!isDirectory(displayPath)) {
    return Error{displayPath, "the display directory is not a directory"};
  }
  Result<LevelList> levels = readLevelFile(findFile(bbsPath, kLevelFileName));
  if (!levels) return levels.error();

  MenuPage page;
  page.bbsName = config->bbsName.substr(0, kMaxBbsName);
  page.levels = std::move(levels->levels);
  for (const AreaSpec& spec : kAreaTable) {
    AreaView view;
    view.spec = &spec;
    const std::string menuPath = findFile(bbsPath, spec.sourceFile);
    Result<MenuRead> read = spec.isDoorArea ? readDoorMenu(menuPath) : readCommandMenu(menuPath);
    if (read) {
      view.menuRead = true;
      view.entries = std::move(read->entries);
      view.matrix = buildAccessMatrix(view.entries, page.levels, spec);
      view.clashes = findKeyClashes(view.entries, page.levels, spec);
    } else if (isMissing(read.error())) {
      view.flags.push_back(std::string(spec.sourceFile) + " is not in the BBS directory");
    } else {
      view.flags.push_back(std::string(spec.sourceFile) +
                           " cannot be read: " + read.error().reason);
    }
    collectPictures(view, displayPath, page.levels, page.bbsName + std::string(spec.titleSuffix));
    page.areas.push_back(std::move(view));
  }
  return page;
}

}  // namespace pw
