// Collecting what the page of a BBS's menus shows: the configuration, the level list,
// each area's menu definition file and the display files, all only read.
#include "viewer/menu_page.h"

#include <cstdint>
#include <optional>

#include "display/area_check.h"
#include "display/area_menu.h"
#include "display/art.h"
#include "display/display_writer.h"
#include "display/rows.h"
#include "platform/file_system.h"

namespace pw {
namespace {

// A file that cannot be opened because nothing of that name is there (or only a
// directory) is missing; any other failure is one of reading it.
bool isMissing(const Error& error) {
  return error.kind == ErrorKind::kNotFound || error.kind == ErrorKind::kIsDirectory;
}

struct AreaFile {
  std::string bytes;
  Picture picture;
};

void collectPictures(AreaView& view, const Directory& dir, const DirectoryListing& listing,
                     const std::vector<std::string>& levels) {
  const AreaSpec& spec = *view.spec;
  std::vector<AreaFile> files;
  for (const std::string& level : levels) {
    // With the menu read, the check's notes tell what is missing or cannot be read.
    Result<DisplayFileNames> names = displayFileNames(spec, level);
    if (!names) {
      if (!view.menuRead)
        view.flags.push_back("level " + level + ": its text cannot name a display file");
      continue;
    }
    const std::string name = findListedName(listing, names->colour);
    Result<FileBytes> read = readFileUpTo(dir, name, kMaxViewBytes, SpecialFiles::kRead);
    if (!read && isMissing(read.error())) {
      if (!view.menuRead) {
        view.flags.push_back(names->colour + " (level " + level + ") is missing: run the " +
                             std::string(spec.areaName) + " area");
      }
      continue;
    }
    if (!read) {
      if (!view.menuRead) {
        view.flags.push_back(names->colour + " (level " + level +
                             ") cannot be read: " + read.error().reason);
      }
      continue;
    }
    std::string& bytes = read->bytes;
    AreaFile* same = nullptr;
    for (AreaFile& file : files) {
      if (file.bytes == bytes) same = &file;
    }
    if (same != nullptr) {
      same->picture.levels.push_back(level);
      continue;
    }
    AreaFile file;
    file.picture.fileName = name;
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
    const std::vector<DisplayRow> rows = buildLevelRows(spec, entries, levels[l]);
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
  std::size_t count = warnings.size();
  for (const AreaView& area : areas) count += area.flags.size();
  return count;
}

Result<MenuPage> collectMenuPage(const ConfigSource& source) {
  Result<Site> loaded = loadSiteOrError(source);
  if (!loaded) return loaded.error();
  Site& site = *loaded;
  MenuPage page;
  page.bbsName = site.config.bbsName;
  page.levels = std::move(site.levels.levels);
  for (std::vector<std::string>* warnings : {&site.warnings.levels, &site.warnings.name}) {
    for (std::string& warning : *warnings) page.warnings.push_back(std::move(warning));
  }
  const DirectoryListing listing = listDirectory(site.displayDir);
  for (const AreaSpec& spec : kAreaTable) {
    AreaView view;
    view.spec = &spec;
    const std::string menuName = findName(site.bbsDir, spec.sourceFile);
    Result<MenuRead> read = readAreaMenu(spec, site.bbsDir, menuName);
    if (read) {
      view.menuRead = true;
      view.entries = std::move(read->entries);
      view.matrix = buildAccessMatrix(view.entries, page.levels, spec);
      const Result<std::int64_t> menuTime = modificationTime(site.bbsDir, menuName);
      const AreaArtRead art = readAreaArt(spec, site.displayDir, listing);
      for (const ArtNote& note : art.notes) {
        (isWarning(note.kind) ? view.flags : view.notes).push_back(artNoteText(note));
      }
      const AreaCheck check =
          checkArea(spec, view.entries, page.levels, page.bbsName + std::string(spec.titleSuffix),
                    site.displayDir, listing,
                    menuTime ? std::optional<std::int64_t>(*menuTime) : std::nullopt, art);
      for (const FileNote& note : check.notes) {
        // A tall menu is told beside its picture, from the bytes the caller is sent.
        if (note.kind == NoteKind::kTallMenu) continue;
        // A kept read-only file is told, as a run tells it, but flags nothing; nor do
        // the notes on what callers meet.
        (note.kind == NoteKind::kReadOnlyKept || isCallerNote(note.kind) ? view.notes : view.flags)
            .push_back(noteText(note, spec));
      }
    } else if (isMissing(read.error())) {
      view.flags.push_back(std::string(spec.sourceFile) + " is not in the BBS directory");
    } else {
      view.flags.push_back(std::string(spec.sourceFile) +
                           " cannot be read: " + read.error().reason);
    }
    collectPictures(view, site.displayDir, listing, page.levels);
    page.areas.push_back(std::move(view));
  }
  return page;
}

}  // namespace pw
