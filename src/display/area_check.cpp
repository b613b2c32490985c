// The notes a run of an area would give, found by reading alone.
#include "display/area_check.h"

#include <algorithm>
#include <set>

#include "display/area_menu.h"
#include "display/display_writer.h"
#include "display/dos_names.h"
#include "display/notes.h"

namespace pw {
namespace {

// As much of a read-only menu as the viewer shows.
constexpr std::size_t kMaxOwnMenuBytes = 256 * 1024;

// An empty text has to be refused here, since all_of is true of an empty range. The plain range
// test also holds for bytes above 0x7F, whatever the sign of char.
bool isDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The note on one file of a level, when it is not up to date.
std::optional<Notice> fileNote(const AreaSpec& spec, const Directory& dir,
                               const DisplayFileCheck& file, const std::string& level,
                               std::optional<std::int64_t> menuFileTime, const AreaArtRead& art) {
  // The kind given here is only a start: each state below sets its own or returns without a note.
  Notice note = areaNotice(spec, NoticeKind::kMissing, file.name, level);
  switch (file.state) {
    case DisplayFileState::kUpToDate:
      return std::nullopt;
    case DisplayFileState::kMissing:
      note.kind = NoticeKind::kMissing;
      break;
    case DisplayFileState::kReadOnly:
      note.kind = NoticeKind::kReadOnlyKept;
      break;
    case DisplayFileState::kUnreadable:
      note.kind = NoticeKind::kUnreadable;
      note.detail = file.problem ? file.problem->reason : "";
      break;
    case DisplayFileState::kOutOfDate: {
      note.kind = NoticeKind::kOutOfDate;
      // The blame rests on the colour or plain file's own time. When that cannot be read, or
      // neither source is newer, the kind stays kOutOfDate with no cause named.
      const Result<std::int64_t> made = modificationTime(dir, file.name);
      // The menu file is tried first, so it takes the blame when both are newer. With the file
      // made at 100, a menu changed at 90 and art at 120 give kArtChanged; a menu at 110 gives
      // kMenuFileChanged instead. Equal times blame neither.
      if (menuFileTime && made && *made < *menuFileTime) {
        note.kind = NoticeKind::kMenuFileChanged;
      } else if (art.newestTime && made && *made < *art.newestTime) {
        note.kind = NoticeKind::kArtChanged;
        note.detail = art.newestFile;
      }
      break;
    }
  }
  return note;
}

}  // namespace

Notice areaNotice(const AreaSpec& spec, NoticeKind kind, std::string file, std::string level,
                  std::string detail) {
  Notice notice = makeNotice(kind, std::move(file), std::move(level), std::move(detail));
  notice.areaName = spec.areaName;
  notice.sourceFile = spec.sourceFile;
  return notice;
}

// Gives at most one note, the gravest first. A level stopped by either of the first two tests
// never enters `owners`, so later levels cannot clash with it. The levels must come in plan order
// with the same map, or the wrong one is told of as the earlier.
std::optional<Notice> levelNameNote(const AreaSpec& spec, const std::string& level,
                                    DosNameOwners& owners) {
  const Result<DisplayFileNames> names = displayFileNames(spec, level);
  if (!names) return areaNotice(spec, NoticeKind::kLevelNamesNoFile, "", level);
  if (const std::optional<std::string> problem = dosNameProblem(names->colour)) {
    return areaNotice(spec, NoticeKind::kDosCannotOpen, names->colour, level, *problem);
  }
  // emplace leaves an entry that is already there alone, so a third level with the same DOS name
  // is also told of the first one, not the second.
  const auto [earlier, first] = owners.emplace(dosName(names->colour), level);
  if (first) return std::nullopt;
  return areaNotice(spec, NoticeKind::kCaseClash, names->colour, level, earlier->second);
}

Notices filesOfNoLevel(const AreaSpec& spec, const DirectoryListing& listing,
                       const std::vector<std::string>& levels) {
  // Holds DOS names, as the comparison below does, so a listed file matches whatever its case. A
  // level that names no file adds nothing.
  std::set<std::string> made;
  for (const std::string& level : levels) {
    if (Result<DisplayFileNames> names = displayFileNames(spec, level)) {
      made.insert(dosName(names->colour));
      made.insert(dosName(names->plain));
    }
  }
  const std::string prefix = dosName(spec.outputPrefix);
  Notices notes;
  for (const std::string& name : listing.names) {
    const std::string dos = dosName(name);
    constexpr std::size_t kExtension = 4;  // ".CLR", ".BBS"
    // Demanding more than the prefix and extension leaves at least one character for the level,
    // and keeps the unsigned subtraction below from wrapping. With a prefix of 4, an 11-character
    // name leaves 11 - 4 - 4 = 3 for the level.
    if (dos.size() <= prefix.size() + kExtension || !dos.starts_with(prefix)) continue;
    const std::string_view extension = std::string_view(dos).substr(dos.size() - kExtension);
    if (extension != ".CLR" && extension != ".BBS") continue;
    const std::string_view middle =
        std::string_view(dos).substr(prefix.size(), dos.size() - prefix.size() - kExtension);
    if (!isDigits(middle) || made.contains(dos)) continue;
    // The note carries the name as listed, not its DOS form.
    notes.push_back(areaNotice(spec, NoticeKind::kMadeByNoLevel, name));
  }
  return notes;
}

AreaCheck checkArea(const AreaSpec& spec, const std::vector<LevelPlan>& levels,
                    std::string_view menuTitle, const Directory& dir,
                    const DirectoryListing& listing, std::optional<std::int64_t> menuFileTime,
                    const AreaArtRead& art) {
  AreaCheck check;
  // Levels whose names differ only in case share their files, which the last of them
  // writes: only that one's are compared.
  std::map<std::string, std::size_t> lastOfDosName;
  std::vector<std::string> texts;
  // This pass must end before the next begins, as a later level can still take over a name. With
  // "a" at 0 and "A" at 2 the map ends at 2, and the files are compared for index 2 alone.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    texts.push_back(levels[i].level);
    if (Result<DisplayFileNames> names = displayFileNames(spec, levels[i].level)) {
      lastOfDosName[dosName(names->colour)] = i;
    }
  }
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string& level = levels[i].level;
    const std::optional<Notice>& nameNote = levels[i].nameNote;
    if (nameNote) check.notes.push_back(*nameNote);
    // Other name notes do not stop the comparison: a name DOS cannot open still belongs to a file
    // that can be checked here.
    if (nameNote && nameNote->kind == NoticeKind::kLevelNamesNoFile) continue;
    if (Result<DisplayFileNames> names = displayFileNames(spec, level);
        names && lastOfDosName[dosName(names->colour)] != i) {
      continue;
    }
    Result<LevelFilesCheck> files =
        checkDisplayFiles(spec, dir, listing, level, menuTitle, levels[i].rows, art.art);
    // A level whose check fails adds nothing to the counts and gets no file notes; its name note
    // stays.
    if (!files) continue;
    for (const DisplayFileCheck* file : {&files->colour, &files->plain}) {
      // Counted before the note is looked for, so files that are up to date count too.
      ++check.files;
      std::optional<Notice> note = fileNote(spec, dir, *file, level, menuFileTime, art);
      if (!note) continue;
      // The kind is read before the note is moved into the list.
      if (isOutOfDate(note->kind)) ++check.outOfDate;
      check.notes.push_back(std::move(*note));
    }
    // What the level's callers are sent: the menu a run writes (a read-only file is the
    // sysop's own, which the viewer's caller screen shows as it is).
    const std::string colourName(fileNameOf(files->colour.path));
    // Only the colour file is looked at for these notes, and even when it is up to date, since a
    // tall menu is no matter of age.
    if (files->colour.state != DisplayFileState::kReadOnly) {
      if (const std::optional<TallFileNote> tall = tallFileNote(colourName, files->colour.bytes)) {
        check.notes.push_back(
            areaNotice(spec, NoticeKind::kTallMenu, colourName, level, noteText(*tall)));
      }
    } else if (Result<FileBytes> own = readFileUpTo(dir, files->colour.name, kMaxOwnMenuBytes)) {
      // The sysop's own menu, which a run keeps: the preview names what it cannot show.
      if (std::optional<std::string> unhandled = unhandledSequencesNote(colourName, own->bytes)) {
        check.notes.push_back(
            areaNotice(spec, NoticeKind::kUnhandledSequences, colourName, level, *unhandled));
      }
    }
  }
  // `texts` holds every level, also those skipped above, so that files they share with a later
  // level are not reported as made by none.
  for (Notice& note : filesOfNoLevel(spec, listing, texts)) check.notes.push_back(std::move(note));
  return check;
}

}  // namespace pw
