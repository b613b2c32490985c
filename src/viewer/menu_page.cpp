// Collecting what the page of a BBS's menus shows: the configuration, the level list,
// each area's menu definition file and the display files, all only read.
#include "viewer/menu_page.h"

#include <cstdint>
#include <optional>

#include "display/area_menu.h"
#include "display/area_run.h"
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

// A picture together with the raw bytes it was parsed from. The bytes live only while
// collectPictures runs, so that later levels' files can be compared with them; only the picture
// goes on to the view.
struct AreaFile {
  std::string bytes;
  Picture picture;
};

// Adds one picture for each distinct file content, in the order of the first level that has it. A
// level whose file cannot be named or read is skipped and the rest go on. Call it after
// view.menuRead is settled, as that decides whether such a level is flagged here or left to
// checkArea's notes.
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
    // The file is read and titled under the name this gives, while the flags for a missing or
    // unreadable file use names->colour.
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
    // At most one kept file can match, since a file equal to an earlier one is never added. The
    // pointer is used before the next push_back, which could move the elements.
    AreaFile* same = nullptr;
    for (AreaFile& file : files) {
      if (file.bytes == bytes) same = &file;
    }
    if (same != nullptr) {
      // The shared picture was parsed for its first level, so problems in these bytes are flagged
      // once, under that level's file name.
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
    // Moved last: the parse and tallFileNote above still read the bytes through this reference.
    file.bytes = std::move(bytes);
    files.push_back(std::move(file));
  }
  for (AreaFile& file : files) view.pictures.push_back(std::move(file.picture));
}

}  // namespace

AccessMatrix buildAccessMatrix(const std::vector<MenuEntry>& entries,
                               const std::vector<std::string>& levels, const AreaSpec& spec) {
  // Built in two passes: first each entry that can show gets a matrix row, then each level marks
  // the rows its file holds. rowOf leads from a place in entries to its matrix row, kNoEntry for a
  // blank one. With entries "", Hidden, A, commands is {1, 2}, rowOf[0] is kNoEntry and rowOf[1]
  // is 0.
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
    // sources[r] names the entries that stand in rows[r], so the two are walked by one index, and
    // rows past the written ones mark nothing. In the Main area, the pairs (A, B), (A, B) write
    // only the first, so the second A and B stay false.
    for (std::size_t r = 0; r < written && r < sources.size(); ++r) {
      for (std::size_t place : {sources[r].left, sources[r].right}) {
        // A side may hold no entry, or a blank one that has no matrix row. The first test must
        // come first, as kNoEntry is no index into rowOf.
        if (place != kNoEntry && rowOf[place] != kNoEntry) matrix.seen[rowOf[place]][l] = true;
      }
    }
  }
  return matrix;
}

// command is a row of the matrix, not a place in the entry list; matrix.commands[command] gives
// that place. With no levels at all the answer is true.
bool seenByNoLevel(const AccessMatrix& matrix, std::size_t command) {
  for (bool seen : matrix.seen[command]) {
    if (seen) return false;
  }
  return true;
}

// level is the index in the level list the matrix was built with. With no commands the answer is
// true.
bool seesNothing(const AccessMatrix& matrix, std::size_t level) {
  for (const std::vector<bool>& row : matrix.seen) {
    if (row[level]) return false;
  }
  return true;
}

// Counts the site's warnings and the areas' flags; the areas' notes are left out.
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
  page.levels = site.levels.levels;
  for (const Notices* warnings : {&site.warnings.levels, &site.warnings.name}) {
    for (const Notice& warning : *warnings) {
      (isWarning(warning.kind) ? page.warnings : page.notes).push_back(noticeText(warning));
    }
  }
  Result<DirectoryListing> listed = listDirectory(site.displayDir);
  if (!listed) return listed.error();
  const DirectoryListing& listing = *listed;
  for (const AreaSpec& spec : kAreaTable) {
    AreaView view;
    view.spec = &spec;
    AreaPlan plan = planArea(site, spec, PlanFor::kCheck);
    if (plan.failure == PlanFailure::kDisplayUnreadable) return *plan.problem;
    if (plan.failure == PlanFailure::kNone) {
      view.menuRead = true;
      view.entries = std::move(plan.menu.entries);
      view.matrix = buildAccessMatrix(view.entries, page.levels, spec);
      // What --check counts, flagged; the rest told as notes.
      for (const Notice& notice : plan.cleaning) {
        (isWarning(notice.kind) ? view.flags : view.notes).push_back(noticeText(notice));
      }
      if (plan.ignored) view.flags.push_back(noticeText(*plan.ignored));
      for (const Notice& warning : plan.records) view.flags.push_back(noticeText(warning));
      for (const Notice& note : plan.art.notes) {
        (isWarning(note.kind) ? view.flags : view.notes).push_back(noticeText(note));
      }
      for (const Notice& note : plan.check.notes) {
        // A tall menu is told beside its picture, from the bytes the caller is sent.
        if (note.kind == NoticeKind::kTallMenu) continue;
        // Flagged as --check counts it: the files a run would write and the warnings. A
        // kept read-only file, a file no level makes and the notes on what callers meet
        // are told, as a run tells them, but flag nothing.
        (isOutOfDate(note.kind) || isWarning(note.kind) ? view.flags : view.notes)
            .push_back(noticeText(note));
      }
      for (const Notice& note : plan.notes) view.notes.push_back(noticeText(note));
    } else if (plan.failure == PlanFailure::kMenuMissing) {
      view.flags.push_back(std::string(spec.sourceFile) + " is not in the BBS directory");
    } else {
      view.flags.push_back(std::string(spec.sourceFile) +
                           " cannot be read: " + (plan.problem ? plan.problem->reason : ""));
    }
    collectPictures(view, site.displayDir, listing, page.levels);
    page.areas.push_back(std::move(view));
  }
  return page;
}

}  // namespace pw
