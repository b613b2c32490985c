// The sysop's header and footer art: found, cleaned, checked and laid out for the writer.
#include "display/art.h"

#include <algorithm>
#include <set>

#include "codec/caller_terminal.h"

namespace pw {
namespace {

constexpr char kEndOfFile = '\x1A';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderSuffix = "TOP.ANS";
constexpr std::string_view kFooterSuffix = "BOT.ANS";

// A notice on the art file `file`, at `line` (0: the whole file).
Notice artNotice(NoticeKind kind, std::string_view file, std::size_t line = 0,
                 std::string detail = {}) {
  Notice notice = makeNotice(kind, std::string(file), {}, std::move(detail));
  notice.line = line;
  return notice;
}

// The record a drawing program puts after the art's Ctrl-Z: 128 bytes at the very end of
// the file, optionally after a block of 64-byte comment lines.
constexpr std::string_view kSauceId = "SAUCE00";
constexpr std::size_t kSauceSize = 128;
constexpr std::size_t kSauceDataType = 94;
constexpr std::size_t kSauceFileType = 95;
constexpr std::size_t kSauceComments = 104;
constexpr std::size_t kSauceFlags = 105;
constexpr std::string_view kCommentId = "COMNT";
constexpr std::size_t kCommentLineSize = 64;
constexpr unsigned char kDataTypeCharacter = 1;
constexpr unsigned char kDataTypeBinaryText = 5;
constexpr unsigned char kFileTypeLastAnsi = 2;  // plain text, ANSI, ANSI animation
constexpr unsigned char kIceColourFlag = 0x01;

constexpr unsigned char kFirstNonAscii = 0x80;

// Where the art's record starts (the comment block's first byte when there is one), and
// whether it asks for iCE colours; none when the file ends in no record.
struct SauceFound {
  std::size_t start = 0;
  bool iceColours = false;
};

std::optional<SauceFound> findSauce(std::string_view bytes) {
  if (bytes.size() < kSauceSize) return std::nullopt;
  const std::size_t at = bytes.size() - kSauceSize;
  const std::string_view record = bytes.substr(at);
  if (record.substr(0, kSauceId.size()) != kSauceId) return std::nullopt;
  const auto dataType = static_cast<unsigned char>(record[kSauceDataType]);
  const auto fileType = static_cast<unsigned char>(record[kSauceFileType]);
  const auto flags = static_cast<unsigned char>(record[kSauceFlags]);
  const bool textArt = (dataType == kDataTypeCharacter && fileType <= kFileTypeLastAnsi) ||
                       dataType == kDataTypeBinaryText;
  SauceFound found{at, textArt && (flags & kIceColourFlag) != 0};
  const std::size_t comments =
      static_cast<unsigned char>(record[kSauceComments]) * kCommentLineSize + kCommentId.size();
  if (comments > kCommentId.size() && comments <= at &&
      bytes.substr(at - comments, kCommentId.size()) == kCommentId) {
    found.start = at - comments;
  }
  return found;
}

// The length of the UTF-8 sequence that `lead` begins, 0 for a byte that begins none.
std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// True when the sequence at `s` of `length` bytes is valid: continuation bytes, and no
// overlong form, surrogate or code point past U+10FFFF.
bool validSequence(std::string_view s, std::size_t length) {
  if (s.size() < length) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return false;
  }
  const auto lead = static_cast<unsigned char>(s[0]);
  const auto second = static_cast<unsigned char>(length > 1 ? s[1] : 0);
  if (lead == 0xE0 && second < 0xA0) return false;  // overlong
  if (lead == 0xED && second > 0x9F) return false;  // surrogate
  if (lead == 0xF0 && second < 0x90) return false;  // overlong
  if (lead == 0xF4 && second > 0x8F) return false;  // past U+10FFFF
  return true;
}

// The art on a caller's terminal just cleared: the rows it fills and what they show.
struct ArtScreen {
  std::size_t rows = 0;
  std::size_t rowsBelowCursor = 0;  // drawn rows under where the art leaves the cursor
  // Each row's characters, trailing blanks dropped, joined by CR LF; a row the terminal
  // wrapped after its 80th column is kept whole and needs none. Typed on a terminal and
  // followed by a line end it fills `rows` rows, as the art does.
  std::string plain;
};

// Bytes the terminal acts on without drawing a character.
bool drawsNothing(char ch) {
  constexpr std::string_view kActing = "\r\n\b\t\f\a\x1b\x1a\x02\x03";
  return ch == '\0' || kActing.find(ch) != std::string_view::npos;
}

// What the lines of the art did that a caller would see wrong: the first line of each
// kind and how many more did the same.
struct LineFaults {
  NoticeKind kind;
  std::size_t firstLine = 0;
  std::size_t count = 0;
  std::size_t width = 0;  // for a line too wide: the first one's width

  void add(std::size_t line, std::size_t columns = 0) {
    if (count++ == 0) {
      firstLine = line;
      width = columns;
    }
  }
  void tell(std::string_view file, Notices& notes) const {
    if (count == 0) return;
    notes.push_back(artNotice(kind, file, firstLine,
                              kind == NoticeKind::kArtRowTooWide ? std::to_string(width) : ""));
    notes.back().more = count - 1;
  }
};

// Types the art, one byte at a time, on a caller's terminal just cleared, as the writer
// ends it (its last line ended), watching for what a caller would meet: a line that
// writes the 80th column (a line of 80 characters and its line end leave an empty row
// under it) or goes past it, and a clear that wipes what was drawn before it.
ArtScreen typeArt(std::string_view file, std::string_view bytes, ArtPlace place, Notices& notes) {
  const std::string typed = std::string(bytes) + std::string(kLineEnd);
  CallerTerminal terminal = startCallerTerminal(kCallerRows, {false, typed.size()});
  LineFaults reaches80{NoticeKind::kArtRowReaches80};
  LineFaults tooWide{NoticeKind::kArtRowTooWide};
  LineFaults clears{place == ArtPlace::kHeader ? NoticeKind::kArtClearAfterDrawing
                                               : NoticeKind::kArtClearInFooter};
  std::size_t line = 1;
  std::size_t wraps = 0;     // of the current line
  int columnsAfterWrap = 0;  // drawn on the row the line last wrapped onto
  bool drawn = false;        // something was drawn since the art began
  // The rows (counted from the top, those scrolled off included) that the terminal left
  // by its wrap after their 80th column.
  std::set<std::size_t> wrappedRows;
  const auto endLine = [&] {
    if (wraps == 1 && columnsAfterWrap == 0) {
      reaches80.add(line);
    } else if (wraps > 0) {
      tooWide.add(line, wraps * kScreenWidth + static_cast<std::size_t>(columnsAfterWrap));
    }
    wraps = 0;
    columnsAfterWrap = 0;
  };
  for (const char ch : typed) {
    const bool inSequence = !terminal.pending.empty();
    const std::size_t lastColumnWrites = terminal.lastColumnWrites;
    const std::size_t clearsBefore = terminal.clears;
    const std::size_t rowBefore = terminal.scrolledAway + static_cast<std::size_t>(terminal.row);
    const bool wraps80 = terminal.autoWrap;
    typeToTerminal(terminal, std::string_view(&ch, 1));
    if (terminal.clears != clearsBefore) {
      if (drawn || place == ArtPlace::kFooter) clears.add(line);
      wrappedRows.clear();
    }
    const bool drewCharacter = !inSequence && terminal.pending.empty() && !drawsNothing(ch);
    if (drewCharacter) {
      drawn = true;
      if (terminal.lastColumnWrites != lastColumnWrites && wraps80) {
        wrappedRows.insert(rowBefore);
        ++wraps;
        columnsAfterWrap = 0;
      } else if (wraps > 0) {
        columnsAfterWrap = std::max(columnsAfterWrap, terminal.col);
      }
    }
    if (ch == '\n') {
      endLine();
      ++line;
    }
  }
  endLine();
  for (const LineFaults* faults : {&tooWide, &reaches80, &clears}) faults->tell(file, notes);

  const CallerScreen screen = callerScreen(terminal);
  std::vector<const ScreenRow*> rows;
  for (const ScreenRow& row : screen.scrolledOff) rows.push_back(&row);
  for (const ScreenRow& row : screen.rows) rows.push_back(&row);
  std::size_t drawnRows = 0;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!isBlankRow(*rows[r])) drawnRows = r + 1;
  }
  ArtScreen art;
  const std::size_t cursor = screen.scrolledAway + static_cast<std::size_t>(screen.cursorRow);
  art.rows = std::max(drawnRows, cursor);
  // A row that wrapped took the cursor to the next one, which the plain form's wrap
  // reaches too, even when the art moved the cursor back up afterwards.
  if (!wrappedRows.empty()) art.rows = std::max(art.rows, *wrappedRows.rbegin() + 2);
  art.rowsBelowCursor = art.rows - cursor;
  bool lineEndDue = false;
  for (std::size_t r = 0; r < art.rows; ++r) {
    if (lineEndDue) art.plain += kLineEnd;
    std::string text;
    for (const Cell& cell : *rows[r]) text += cell.ch == 0 ? ' ' : static_cast<char>(cell.ch);
    const bool wrapped = wrappedRows.contains(r);
    // A wrapped row stays 80 wide, so the .BBS wraps where the .CLR does. One the art
    // kept from wrapping (its wrap turned off) loses its 80th column: plain text cannot
    // keep a terminal from wrapping there.
    if (!wrapped) {
      text.erase(text.find_last_not_of(' ') + 1);
      if (text.size() == static_cast<std::size_t>(kScreenWidth)) text.pop_back();
    }
    art.plain += text;
    lineEndDue = !wrapped;
  }
  return art;
}

// The name under which `name` is listed, ignoring case; none when it is not there.
std::optional<std::string> listedName(const DirectoryListing& listing, std::string_view name) {
  std::string found = findListedName(listing, name);
  if (std::find(listing.names.begin(), listing.names.end(), found) == listing.names.end()) {
    return std::nullopt;
  }
  return found;
}

}  // namespace

std::string areaArtName(const AreaSpec& spec, ArtPlace place) {
  return std::string(spec.outputPrefix) +
         std::string(place == ArtPlace::kHeader ? kHeaderSuffix : kFooterSuffix);
}

CleanArt cleanArt(std::string_view fileBytes) {
  CleanArt art;
  std::string_view shown = fileBytes;
  // A record at the end is dropped even when the drawing program left out its Ctrl-Z.
  if (const std::optional<SauceFound> sauce = findSauce(fileBytes)) {
    art.hasSauce = true;
    art.iceColours = sauce->iceColours;
    shown = shown.substr(0, sauce->start);
  }
  shown = shown.substr(0, shown.find(kEndOfFile));
  art.bytes.reserve(shown.size() + shown.size() / 32);
  char previous = 0;
  for (const char ch : shown) {
    if (ch == '\n' && previous != '\r') art.bytes += '\r';
    art.bytes += ch;
    previous = ch;
  }
  if (art.bytes.ends_with(kLineEnd)) art.bytes.resize(art.bytes.size() - kLineEnd.size());
  return art;
}

bool isUtf8Text(std::string_view bytes) {
  bool beyondAscii = false;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8Length(static_cast<unsigned char>(bytes[i]));
    if (length == 0 || !validSequence(bytes.substr(i), length)) return false;
    beyondAscii = beyondAscii || length > 1;
    i += length;
  }
  return beyondAscii;
}

std::size_t lineOfOffset(std::string_view bytes, std::size_t offset) {
  const std::string_view before = bytes.substr(0, std::min(offset, bytes.size()));
  return static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n')) + 1;
}

std::optional<ArtPiece> makeArtPiece(std::string_view fileName, std::string_view fileBytes,
                                     ArtPlace place, Notices& notes) {
  const std::string file(fileName);
  if (fileBytes.size() > kMaxArtBytes) {
    notes.push_back(artNotice(NoticeKind::kArtTooLarge, file));
    return std::nullopt;
  }
  CleanArt clean = cleanArt(fileBytes);
  if (isUtf8Text(clean.bytes)) {
    const auto first = std::find_if(clean.bytes.begin(), clean.bytes.end(), [](char ch) {
      return static_cast<unsigned char>(ch) >= kFirstNonAscii;
    });
    notes.push_back(artNotice(
        NoticeKind::kArtUtf8, file,
        lineOfOffset(clean.bytes, static_cast<std::size_t>(first - clean.bytes.begin()))));
  }
  if (clean.iceColours) notes.push_back(artNotice(NoticeKind::kArtIceColours, file));
  if (clean.bytes.empty()) return std::nullopt;

  const ArtScreen screen = typeArt(file, clean.bytes, place, notes);
  ArtPiece piece;
  piece.fileName = file;
  piece.colour = std::move(clean.bytes);
  piece.rows = screen.rows;
  piece.rowsBelowCursor = screen.rowsBelowCursor;
  piece.plain = screen.plain;
  return piece;
}

AreaArtRead readAreaArt(const AreaSpec& spec, const Directory& dir,
                        const DirectoryListing& listing) {
  AreaArtRead read;
  for (const ArtPlace place : {ArtPlace::kHeader, ArtPlace::kFooter}) {
    std::optional<std::string> name = listedName(listing, areaArtName(spec, place));
    if (!name) {
      name = listedName(listing, place == ArtPlace::kHeader ? kBoardHeaderName : kBoardFooterName);
    }
    if (!name) continue;
    Result<FileBytes> bytes = readFileUpTo(dir, *name, kMaxArtBytes);
    if (!bytes) {
      // Gone since the listing: no art, as though it had never been there.
      if (bytes.error().kind == ErrorKind::kNotFound) continue;
      read.notes.push_back(artNotice(NoticeKind::kArtUnreadable, *name, 0, bytes.error().reason));
      continue;
    }
    if (bytes->truncated) {
      read.notes.push_back(artNotice(NoticeKind::kArtTooLarge, *name));
      continue;
    }
    std::optional<ArtPiece> piece = makeArtPiece(*name, bytes->bytes, place, read.notes);
    if (!piece) continue;
    if (Result<std::int64_t> time = modificationTime(dir, *name);
        time && (!read.newestTime || *time > *read.newestTime)) {
      read.newestTime = *time;
      read.newestFile = *name;
    }
    (place == ArtPlace::kHeader ? read.art.header : read.art.footer) = std::move(piece);
  }
  return read;
}

}  // namespace pw
