// The two display files of one level: their bytes, and their safe replacement on disk.
#include "display/display_writer.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace pw {

namespace {

constexpr char kShade = '\xB1';
constexpr char kVerticalBar = '\xB3';
constexpr char kHorizontalLine = '\xC4';
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
// The first line: 0x0C makes the BBS clear the caller's screen before the menu; 0x02
// and 0x03 are control bytes the BBS takes for itself and does not show (a caller's
// terminal shows them as nothing).
constexpr std::string_view kLeadLine = "\x0C\x02\x03";
constexpr std::string_view kLineEnd = "\r\n";

// Widths of the parts of a line, in columns. The panel is one blank column and then
// shade; the frame sits in it with four shade columns on its left; right of the frame a
// two-column shadow, then two shade columns.
constexpr std::size_t kInteriorWidth = 64;     // between the frame's bars: two 32-column cells
constexpr std::size_t kPanelWidth = 74;        // the shade lines above and below the frame
constexpr std::size_t kSideShadeWidth = 4;     // shade left of the frame, and right of its top
constexpr std::size_t kShadowWidth = 2;        // the drop shadow right of the frame
constexpr std::size_t kShadowShadeWidth = 2;   // shade right of the shadow
constexpr std::size_t kUnderShadeWidth = 6;    // shade on the line under the frame, left
constexpr std::size_t kUnderShadowWidth = 66;  // the shadow under the frame
// Fewer rows than this are pushed down by an empty line each, so that a frame of all its
// rows ends where a frame of this many does.
constexpr std::size_t kMinFrameRows = 10;

constexpr std::string_view kColourExtension = ".CLR";
constexpr std::string_view kPlainExtension = ".BBS";
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// Appends the lines of one display file; colour strings are dropped in the plain form.
struct LineBuilder {
  std::string out;
  bool colour;

  void paint(std::string_view colourString) {
    if (colour) out += colourString;
  }
  void put(char byte) { out += byte; }
  void repeat(char byte, std::size_t count) { out.append(count, byte); }
  void text(std::string_view bytes) { out += bytes; }
  void endLine() { out += kLineEnd; }
  // One piece of the sysop's art as its own lines; in colour the reset colour ends it,
  // so the menu's colours start clean.
  void art(const ArtPiece& piece) {
    if (colour) {
      text(piece.colour);
      paint(kResetColour);
      for (std::size_t i = 0; i < piece.rowsBelowCursor; ++i) endLine();
    } else {
      text(piece.plain);
    }
    endLine();
  }

  // Columns 1 to 5 of every line from the frame top to the frame bottom.
  void leftShade() {
    text(" ");
    paint(kShadeColour);
    repeat(kShade, kSideShadeWidth);
  }
  // The shadow and the shade right of the right bar, from the title line down.
  void shadowAndShade() {
    paint(kShadowColour);
    repeat(' ', kShadowWidth);
    paint(kShadeColour);
    repeat(kShade, kShadowShadeWidth);
    paint(kShadowColour);
  }
  // A line of the frame's inside: left bar, `content` painted by the caller, right bar.
  template <typename Content>
  void frameLine(const ColourScheme& c, Content content, bool rightBarPainted = true) {
    leftShade();
    paint(c.frameLight);
    put(kVerticalBar);
    content();
    if (rightBarPainted) paint(c.frameDark);
    put(kVerticalBar);
    shadowAndShade();
    endLine();
  }
};

// The lead line, one empty line for each row short of kMinFrameRows, the shade line and
// the frame's top edge. The rows counted are those handed in, so when a repeated row cuts
// a command menu short its frame ends higher than one of kMinFrameRows rows.
void renderTop(LineBuilder& b, const ColourScheme& c, std::size_t rowCount,
               const std::optional<ArtPiece>& header) {
  b.text(kLeadLine);
  b.endLine();
  // The header takes the place of as many empty lines as it fills rows; a taller one
  // moves the frame down.
  std::size_t headerRows = 0;
  if (header) {
    b.art(*header);
    headerRows = header->rows;
  }
  for (std::size_t i = rowCount + headerRows; i < kMinFrameRows; ++i) b.endLine();

  b.text(" ");
  b.paint(kShadeColour);
  b.repeat(kShade, kPanelWidth);
  b.paint(kShadowColour);
  b.endLine();

  b.leftShade();
  b.paint(c.frameLight);
  b.put(kTopLeft);
  b.repeat(kHorizontalLine, kInteriorWidth);
  b.paint(c.frameDark);
  b.put(kTopRight);
  b.paint(kShadeColour);
  b.repeat(kShade, kSideShadeWidth);
  b.paint(kShadowColour);
  b.endLine();
}

// The menu title centred in the frame (an odd spare column goes to the left), then an
// empty line of the frame.
void renderTitle(LineBuilder& b, const ColourScheme& c, std::string_view menuTitle) {
  const std::size_t spare = kInteriorWidth - std::min(menuTitle.size(), kInteriorWidth);
  b.frameLine(c, [&] {
    b.paint(c.titleFill);
    b.repeat(' ', (spare + 1) / 2);
    b.paint(c.titleText);
    b.text(menuTitle);
    b.paint(c.titleFill);
    b.repeat(' ', spare / 2);
  });
  b.frameLine(c, [&] { b.repeat(' ', kInteriorWidth); });
}

// The frame's bottom edge and the two shade lines under it; Doors ends its last shade
// line in the shadow colour and adds a line that only resets the colour.
void renderBottom(LineBuilder& b, const AreaSpec& spec) {
  const ColourScheme& c = spec.colours;
  b.leftShade();
  b.paint(c.frameLight);
  b.put(kBottomLeft);
  b.paint(c.frameDark);
  b.repeat(kHorizontalLine, kInteriorWidth);
  b.put(kBottomRight);
  b.shadowAndShade();
  b.endLine();

  b.text(" ");
  b.paint(kShadeColour);
  b.repeat(kShade, kUnderShadeWidth);
  b.paint(kShadowColour);
  b.repeat(' ', kUnderShadowWidth);
  b.paint(kShadeColour);
  b.repeat(kShade, kShadowShadeWidth);
  b.paint(kShadowColour);
  b.endLine();

  b.text(" ");
  b.paint(kShadeColour);
  b.repeat(kShade, kPanelWidth);
  if (spec.isDoorArea) {
    b.paint(kShadowColour);
    b.endLine();
  }
  b.paint(kResetColour);
  b.endLine();
}

// The failure of one display file, told by the name it has in the directory (a link's
// own name, where the system named the file it leads to).
Warning failureOf(const std::string& path, Error error) {
  error.path = path;
  return warningOf(error);
}

// What a commit gave beside the new name: the attributes it could not keep.
void countCommitted(LevelWrite& done, const std::string& path, Committed& committed) {
  if (!committed.replaced) {
    done.changedMeanwhile.push_back(path);
    return;
  }
  ++done.written;
  if (committed.attributesNotKept) {
    committed.attributesNotKept->path = path;
    done.attributesNotKept.push_back(std::move(*committed.attributesNotKept));
  }
  if (committed.notDurable && !done.notDurable) done.notDurable = std::move(committed.notDurable);
}

// Writes `bytes` as the new content of `name` in `dir`. A file that can wait unnamed
// joins the batch; any other (one with a temporary name, which must not stand long) is
// synced and takes its name now, the directory's sync left to the batch.
void addLevelWrite(LevelWrite& done, LevelWrite&& more);

void replaceFile(const Directory& dir, DirectoryListing& listing, const DisplayFileCheck& check,
                 DisplayBatch& batch, LevelWrite& done) {
  const std::string& name = check.name;
  const std::string_view bytes = check.bytes;
  const std::string path = pathIn(dir, name);
  // A link here is replaced, never written through: a display file is the display
  // directory's own, and nothing outside that directory is written. The name is taken
  // only while it holds what the check saw: a hand-made file saved meanwhile stays.
  const std::string tempName = temporaryNameOf(name, kMaxFileNameBytes);
  const auto begin = [&] {
    return check.looked ? beginReplacementOf(dir, name, tempName, check.seen)
                        : beginReplacement(dir, name, tempName);
  };
  // A full batch is put in place first, and so is one that meets the limit of open
  // files: the file is then begun again in a new batch.
  if (batch.files.size() >= batch.capacity) addLevelWrite(done, placeDisplayFiles(dir, batch));
  Result<ReplacementFile> file = begin();
  if (!file && file.error().kind == ErrorKind::kNoDescriptors && !batch.files.empty()) {
    addLevelWrite(done, placeDisplayFiles(dir, batch));
    file = begin();
  }
  if (!file) {
    done.failures.push_back(failureOf(path, file.error()));
    return;
  }
  if (Result<void> written = writeToReplacement(*file, bytes); !written) {
    done.failures.push_back(failureOf(path, written.error()));
    return;
  }
  // A later name that differs only in case now replaces this file.
  addListedName(listing, name);
  if (waitsUnnamed(*file)) {
    ++done.waiting;
    // A level whose file names differ from an earlier level's only in case takes that
    // level's files: the earlier new content, not yet named, is given up.
    const auto earlier = std::find_if(batch.files.begin(), batch.files.end(),
                                      [&](const WaitingDisplayFile& w) { return w.path == path; });
    if (earlier != batch.files.end()) {
      earlier->file = std::move(*file);
    } else {
      batch.files.push_back(WaitingDisplayFile{std::move(*file), path});
    }
    return;
  }
  if (Result<void> synced = syncReplacement(*file); !synced) {
    done.failures.push_back(failureOf(path, synced.error()));
    return;
  }
  Result<Committed> committed = nameReplacement(*file);
  if (!committed) {
    done.failures.push_back(failureOf(path, committed.error()));
    return;
  }
  batch.named = true;
  countCommitted(done, path, *committed);
}

// Adds what `more` did to `done`.
void addLevelWrite(LevelWrite& done, LevelWrite&& more) {
  done.written += more.written;
  done.waiting += more.waiting;
  done.upToDate += more.upToDate;
  std::move(more.keptReadOnly.begin(), more.keptReadOnly.end(),
            std::back_inserter(done.keptReadOnly));
  std::move(more.changedMeanwhile.begin(), more.changedMeanwhile.end(),
            std::back_inserter(done.changedMeanwhile));
  std::move(more.failures.begin(), more.failures.end(), std::back_inserter(done.failures));
  std::move(more.attributesNotKept.begin(), more.attributesNotKept.end(),
            std::back_inserter(done.attributesNotKept));
  if (!done.notDurable) done.notDurable = std::move(more.notDurable);
}

// How the file `name` in `dir` stands against `bytes`. The size is asked first, so a
// file of another length is never opened.
DisplayFileCheck checkFile(const Directory& dir, std::string name, std::string bytes) {
  DisplayFileCheck check;
  check.name = name;
  check.path = pathIn(dir, name);
  check.bytes = std::move(bytes);
  // First: a change after this look, even while the file is read, keeps that file.
  if (Result<std::optional<FileStamp>> seen = lookAt(dir, check.name)) {
    check.seen = *seen;
    check.looked = true;
  }
  Result<FileFacts> facts = fileFacts(dir, check.name);
  if (!facts) {
    if (facts.error().kind != ErrorKind::kNotFound) {
      check.state = DisplayFileState::kUnreadable;
      check.problem = facts.error();
    }
    return check;
  }
  // A link is replaced by a file of the directory's own, whatever it leads to holds.
  if (facts->link) {
    check.state = DisplayFileState::kOutOfDate;
    return check;
  }
  // A read-only file is the sysop's own: never replaced, and told apart only when it
  // differs.
  const DisplayFileState differs =
      facts->readOnly ? DisplayFileState::kReadOnly : DisplayFileState::kOutOfDate;
  if (facts->size != check.bytes.size()) {
    check.state = differs;
    return check;
  }
  Result<bool> same = fileHolds(dir, check.name, check.bytes);
  if (!same) {
    check.state = same.error().kind == ErrorKind::kNotFound ? DisplayFileState::kMissing
                                                            : DisplayFileState::kUnreadable;
    if (check.state == DisplayFileState::kUnreadable) check.problem = same.error();
  } else {
    check.state = *same ? DisplayFileState::kUpToDate : differs;
  }
  return check;
}

}  // namespace

// The rows that are written: all of them in Doors. In a command area they end before
// the first row that repeats the one before it, and every row after it is dropped too.
// Boards' command menus have been cut this way all along, and a board's screens must
// stay as they were when they are made again; door menus never were.
std::size_t writtenRowCount(const AreaSpec& spec, const std::vector<DisplayRow>& rows) {
  if (spec.isDoorArea) return rows.size();
  for (std::size_t k = 1; k < rows.size(); ++k) {
    if (rows[k] == rows[k - 1]) return k;
  }
  return rows.size();
}

std::string renderDisplayFile(const AreaSpec& spec, std::string_view menuTitle,
                              const std::vector<DisplayRow>& rows, bool colour,
                              const AreaArt& art) {
  const ColourScheme& c = spec.colours;
  LineBuilder b{{}, colour};
  b.out.reserve(1024 + rows.size() * 128 + (art.header ? art.header->colour.size() : 0) +
                (art.footer ? art.footer->colour.size() : 0));
  renderTop(b, c, rows.size(), art.header);
  renderTitle(b, c, menuTitle);
  const std::size_t written = writtenRowCount(spec, rows);
  for (std::size_t k = 0; k < written; ++k) {
    // The Doors row colour already is the dark frame colour.
    b.frameLine(
        c,
        [&] {
          b.paint(c.rowText);
          b.text(rows[k]);
        },
        !spec.isDoorArea);
  }
  renderBottom(b, spec);
  if (art.footer) b.art(*art.footer);
  return std::move(b.out);
}

bool isUsableLevelName(std::string_view level) {
  // An empty level would name the prefix's files, which belong to no level.
  if (level.empty()) return false;
  for (char ch : level) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '/' || ch == '\\' || byte < kFirstPrintable || byte == kDelete) return false;
    if (kRefusedNameChars.find(ch) != std::string_view::npos) return false;
  }
  return true;
}

Result<DisplayFileNames> displayFileNames(const AreaSpec& spec, std::string_view level) {
  const std::string stem = std::string(spec.outputPrefix) + std::string(level);
  DisplayFileNames names{stem + std::string(kColourExtension), stem + std::string(kPlainExtension)};
  // The prefix and the extensions are fixed names: a usable level keeps both in the
  // display directory.
  if (!isUsableLevelName(level) || names.colour.size() > kMaxFileNameBytes) {
    return Error{stem, "the level cannot be used in a file name"};
  }
  return names;
}

Result<LevelFilesCheck> checkDisplayFiles(const AreaSpec& spec, const Directory& dir,
                                          const DirectoryListing& listing, std::string_view level,
                                          std::string_view menuTitle,
                                          const std::vector<DisplayRow>& rows, const AreaArt& art) {
  Result<DisplayFileNames> names = displayFileNames(spec, level);
  if (!names) return names.error();
  LevelFilesCheck check;
  check.colour = checkFile(dir, findListedName(listing, names->colour),
                           renderDisplayFile(spec, menuTitle, rows, true, art));
  check.plain = checkFile(dir, findListedName(listing, names->plain),
                          renderDisplayFile(spec, menuTitle, rows, false, art));
  return check;
}

Result<LevelWrite> writeDisplayFiles(const AreaSpec& spec, const Directory& dir,
                                     DirectoryListing& listing, std::string_view level,
                                     std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows, DisplayBatch& batch,
                                     const AreaArt& art) {
  Result<LevelFilesCheck> check =
      checkDisplayFiles(spec, dir, listing, level, menuTitle, rows, art);
  if (!check) return check.error();
  LevelWrite done;
  // One file's failure does not keep the other from being written.
  for (const DisplayFileCheck* file : {&check->colour, &check->plain}) {
    if (file->state == DisplayFileState::kUpToDate) {
      ++done.upToDate;
      continue;
    }
    if (file->state == DisplayFileState::kReadOnly) {
      done.keptReadOnly.push_back(file->path);
      continue;
    }
    replaceFile(dir, listing, *file, batch, done);
  }
  return done;
}

std::size_t batchCapacityNow() {
  // The lock files, a listing, the art files, a BBS file and its new copy.
  constexpr std::size_t kKeptForOthers = 16;
  const std::size_t left = openFilesLeft();
  return left > kKeptForOthers ? left - kKeptForOthers : 1;
}

LevelWrite placeDisplayFiles(const Directory& dir, DisplayBatch& batch) {
  LevelWrite done;
  if (batch.files.empty() && !batch.named) return done;
  if (!batch.files.empty()) {
    std::vector<ReplacementFile*> files;
    files.reserve(batch.files.size());
    for (WaitingDisplayFile& waiting : batch.files) files.push_back(&waiting.file);
    // Every byte on the disk before the first name: a name given earlier could come
    // back after a power cut on an empty or half-written file.
    const std::vector<std::optional<Error>> unsynced = syncReplacements(dir, files);
    for (std::size_t i = 0; i < batch.files.size(); ++i) {
      const std::string& path = batch.files[i].path;
      if (unsynced[i]) {
        done.failures.push_back(failureOf(path, *unsynced[i]));
        continue;
      }
      Result<Committed> committed = nameReplacement(batch.files[i].file);
      if (!committed) {
        done.failures.push_back(failureOf(path, committed.error()));
        continue;
      }
      batch.named = true;
      countCommitted(done, path, *committed);
    }
  }
  batch.files.clear();
  // One sync of the directory keeps every name given.
  if (batch.named) {
    batch.named = false;
    Result<void> synced = syncDirectory(dir);
    if (!synced) done.notDurable = warningOf(synced.error());
  }
  return done;
}

Result<LevelWrite> writeDisplayFiles(const AreaSpec& spec, const Directory& dir,
                                     DirectoryListing& listing, std::string_view level,
                                     std::string_view menuTitle,
                                     const std::vector<DisplayRow>& rows, const AreaArt& art) {
  DisplayBatch batch;
  Result<LevelWrite> done =
      writeDisplayFiles(spec, dir, listing, level, menuTitle, rows, batch, art);
  if (!done) return done;
  done->waiting = 0;
  addLevelWrite(*done, placeDisplayFiles(dir, batch));
  return done;
}

}  // namespace pw
