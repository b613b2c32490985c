// The notes a run of an area would give, found by reading alone.
#include "display/area_check.h"

#include <algorithm>
#include <set>

#include "codec/ascii_text.h"
#include "display/area_menu.h"
#include "display/display_writer.h"
#include "display/dos_names.h"
#include "display/notes.h"

namespace pw {
namespace {

constexpr std::size_t kFileWidth = 30;
constexpr std::size_t kLevelWidth = 20;

std::string quoted(std::string_view level) {
  std::string out(1, '"');
  out += shortened(level, kLevelWidth);
  out += '"';
  return out;
}

bool isDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The note on one file of a level, when it is not up to date.
std::optional<FileNote> fileNote(const Directory& dir, const DisplayFileCheck& file,
                                 const std::string& level, std::optional<std::int64_t> menuFileTime,
                                 const AreaArtRead& art) {
  FileNote note;
  note.file = file.name;
  note.level = level;
  switch (file.state) {
    case DisplayFileState::kUpToDate:
      return std::nullopt;
    case DisplayFileState::kMissing:
      note.kind = NoteKind::kMissing;
      break;
    case DisplayFileState::kReadOnly:
      note.kind = NoteKind::kReadOnlyKept;
      break;
    case DisplayFileState::kUnreadable:
      note.kind = NoteKind::kUnreadable;
      note.detail = file.problem ? file.problem->reason : "";
      break;
    case DisplayFileState::kOutOfDate: {
      note.kind = NoteKind::kOutOfDate;
      const Result<std::int64_t> made = modificationTime(dir, file.name);
      if (menuFileTime && made && *made < *menuFileTime) {
        note.kind = NoteKind::kMenuFileChanged;
      } else if (art.newestTime && made && *made < *art.newestTime) {
        note.kind = NoteKind::kArtChanged;
        note.detail = art.newestFile;
      }
      break;
    }
  }
  return note;
}

}  // namespace

bool isOutOfDate(NoteKind kind) {
  return kind == NoteKind::kMissing || kind == NoteKind::kMenuFileChanged ||
         kind == NoteKind::kArtChanged || kind == NoteKind::kOutOfDate ||
         kind == NoteKind::kUnreadable;
}

bool isWarning(NoteKind kind) {
  // A file no level makes is told every run until the sysop removes it; a hand-kept one
  // must not turn every night's status into a warning.
  return !isOutOfDate(kind) && kind != NoteKind::kReadOnlyKept &&
         kind != NoteKind::kMadeByNoLevel && !isCallerNote(kind);
}

bool isCallerNote(NoteKind kind) {
  return kind == NoteKind::kTallMenu || kind == NoteKind::kKeyClash;
}

std::string noteText(const FileNote& note, const AreaSpec& spec) {
  const std::string file = shortened(note.file, kFileWidth);
  const std::string source(spec.sourceFile);
  switch (note.kind) {
    case NoteKind::kMissing:
      return file + " is missing.";
    case NoteKind::kMenuFileChanged:
      return file + " is not what " + source + " now gives.";
    case NoteKind::kArtChanged:
      return file + " is not what " + note.detail + " now gives.";
    case NoteKind::kOutOfDate:
      return file + " is out of date: run the " + std::string(spec.areaName) + " area again.";
    case NoteKind::kUnreadable:
      return file + " could not be read: " + note.detail;
    case NoteKind::kReadOnlyKept:
      return file + " is read-only and differs from what " + source +
             " now gives; it is kept as it is.";
    case NoteKind::kMadeByNoLevel:
      return file + " is made by no security level of DAILYLMT.DAT.";
    case NoteKind::kLevelNamesNoFile:
      return "Security level \"" + shortened(note.level, kLevelWidth) +
             "\" cannot be used in a file name; it has no menus.";
    case NoteKind::kDosCannotOpen:
      return "Security level " + quoted(note.level) + " writes " + file +
             ", which a BBS under DOS cannot open: " + note.detail + ".";
    case NoteKind::kTallMenu:
    case NoteKind::kKeyClash:
      return note.detail;
    case NoteKind::kCaseClash:
      return "Security levels " + quoted(note.detail) + " and " + quoted(note.level) +
             " both write " + dosName(file) +
             " and .BBS to a BBS under DOS, which ignores case: the menus of " +
             quoted(note.level) + " took the place of the others.";
  }
  return {};
}

std::optional<FileNote> levelNameNote(const AreaSpec& spec, const std::string& level,
                                      DosNameOwners& owners) {
  const Result<DisplayFileNames> names = displayFileNames(spec, level);
  if (!names) return FileNote{NoteKind::kLevelNamesNoFile, "", level, ""};
  if (const std::optional<std::string> problem = dosNameProblem(names->colour)) {
    return FileNote{NoteKind::kDosCannotOpen, names->colour, level, *problem};
  }
  const auto [earlier, first] = owners.emplace(dosName(names->colour), level);
  if (first) return std::nullopt;
  return FileNote{NoteKind::kCaseClash, names->colour, level, earlier->second};
}

std::vector<FileNote> filesOfNoLevel(const AreaSpec& spec, const DirectoryListing& listing,
                                     const std::vector<std::string>& levels) {
  std::set<std::string> made;
  for (const std::string& level : levels) {
    if (Result<DisplayFileNames> names = displayFileNames(spec, level)) {
      made.insert(dosName(names->colour));
      made.insert(dosName(names->plain));
    }
  }
  const std::string prefix = dosName(spec.outputPrefix);
  std::vector<FileNote> notes;
  for (const std::string& name : listing.names) {
    const std::string dos = dosName(name);
    constexpr std::size_t kExtension = 4;  // ".CLR", ".BBS"
    if (dos.size() <= prefix.size() + kExtension || !dos.starts_with(prefix)) continue;
    const std::string_view extension = std::string_view(dos).substr(dos.size() - kExtension);
    if (extension != ".CLR" && extension != ".BBS") continue;
    const std::string_view middle =
        std::string_view(dos).substr(prefix.size(), dos.size() - prefix.size() - kExtension);
    if (!isDigits(middle) || made.contains(dos)) continue;
    notes.push_back(FileNote{NoteKind::kMadeByNoLevel, name, "", ""});
  }
  return notes;
}

AreaCheck checkArea(const AreaSpec& spec, const std::vector<MenuEntry>& entries,
                    const std::vector<std::string>& levels, std::string_view menuTitle,
                    const Directory& dir, const DirectoryListing& listing,
                    std::optional<std::int64_t> menuFileTime, const AreaArtRead& art) {
  AreaCheck check;
  DosNameOwners owners;
  // Levels whose names differ only in case share their files, which the last of them
  // writes: only that one's are compared.
  std::map<std::string, std::size_t> lastOfDosName;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (Result<DisplayFileNames> names = displayFileNames(spec, levels[i])) {
      lastOfDosName[dosName(names->colour)] = i;
    }
  }
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const std::string& level = levels[i];
    const std::optional<FileNote> nameNote = levelNameNote(spec, level, owners);
    if (nameNote) check.notes.push_back(*nameNote);
    if (nameNote && nameNote->kind == NoteKind::kLevelNamesNoFile) continue;
    if (Result<DisplayFileNames> names = displayFileNames(spec, level);
        names && lastOfDosName[dosName(names->colour)] != i) {
      continue;
    }
    const std::vector<DisplayRow> rows = buildLevelRows(spec, entries, level);
    Result<LevelFilesCheck> files =
        checkDisplayFiles(spec, dir, listing, level, menuTitle, rows, art.art);
    if (!files) continue;
    for (const DisplayFileCheck* file : {&files->colour, &files->plain}) {
      ++check.files;
      std::optional<FileNote> note = fileNote(dir, *file, level, menuFileTime, art);
      if (!note) continue;
      if (isOutOfDate(note->kind)) ++check.outOfDate;
      check.notes.push_back(std::move(*note));
    }
    // What the level's callers are sent: the menu a run writes (a read-only file is the
    // sysop's own, which the viewer's caller screen shows as it is).
    const std::string colourName(fileNameOf(files->colour.path));
    if (files->colour.state != DisplayFileState::kReadOnly) {
      if (const std::optional<TallFileNote> tall = tallFileNote(colourName, files->colour.bytes)) {
        check.notes.push_back(FileNote{NoteKind::kTallMenu, colourName, level, noteText(*tall)});
      }
    }
    for (const KeyClash& clash : findKeyClashes(entries, {level}, spec)) {
      check.notes.push_back(FileNote{NoteKind::kKeyClash, colourName, level, noteText(clash)});
    }
  }
  for (FileNote& note : filesOfNoLevel(spec, listing, levels))
    check.notes.push_back(std::move(note));
  return check;
}

}  // namespace pw
