// The sysop's header and footer art: found, cleaned, checked and laid out for the writer.
#include "display/art.h"

#include <algorithm>

#include "codec/caller_terminal.h"

namespace pw {
namespace {

constexpr char kEndOfFile = '\x1A';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kHeaderSuffix = "TOP.ANS";
constexpr std::string_view kFooterSuffix = "BOT.ANS";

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
  std::vector<std::string> plainRows;  // each row's characters, trailing blanks dropped
};

ArtScreen typeArt(std::string_view bytes) {
  // Tall enough that nothing scrolls: the art is typed with its last line ended, as the
  // writer ends it.
  const std::string typed = std::string(bytes) + std::string(kLineEnd);
  const auto height = static_cast<int>(std::max<std::size_t>(
      kCallerRows, static_cast<std::size_t>(std::count(typed.begin(), typed.end(), '\n')) + 1));
  const CallerScreen screen = typeToCaller(typed, height);
  std::size_t drawn = 0;
  for (std::size_t r = 0; r < screen.rows.size(); ++r) {
    if (!isBlankRow(screen.rows[r])) drawn = r + 1;
  }
  ArtScreen art;
  art.rows = std::max(drawn, static_cast<std::size_t>(screen.cursorRow));
  for (std::size_t r = 0; r < art.rows; ++r) {
    std::string text;
    for (const Cell& cell : screen.rows[r]) text += cell.ch == 0 ? ' ' : static_cast<char>(cell.ch);
    text.erase(text.find_last_not_of(' ') + 1);
    art.plainRows.push_back(std::move(text));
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

bool isWarning(ArtNoteKind kind) {
  return kind != ArtNoteKind::kIceColours;
}

std::string artNoteText(const ArtNote& note) {
  const std::string where =
      note.line == 0 ? note.file : note.file + " line " + std::to_string(note.line);
  switch (note.kind) {
    case ArtNoteKind::kTooLarge:
      return note.file + " is larger than 64 KiB: it is left out of the menus.";
    case ArtNoteKind::kUnreadable:
      return note.file + " could not be read (" + note.detail + "): it is left out of the menus.";
    case ArtNoteKind::kUtf8:
      return where +
             " is UTF-8 text, which callers' code page 437 terminals show garbled: save it "
             "in code page 437.";
    case ArtNoteKind::kIceColours:
      return note.file +
             " asks for iCE colours: callers whose terminals lack them see its bright "
             "backgrounds blink.";
  }
  return where;
}

std::optional<ArtPiece> makeArtPiece(std::string_view fileName, std::string_view fileBytes,
                                     ArtPlace place, std::vector<ArtNote>& notes) {
  const std::string file(fileName);
  if (fileBytes.size() > kMaxArtBytes) {
    notes.push_back(ArtNote{ArtNoteKind::kTooLarge, file, 0, {}});
    return std::nullopt;
  }
  CleanArt clean = cleanArt(fileBytes);
  if (isUtf8Text(clean.bytes)) {
    const auto first = std::find_if(clean.bytes.begin(), clean.bytes.end(), [](char ch) {
      return static_cast<unsigned char>(ch) >= kFirstNonAscii;
    });
    notes.push_back(
        ArtNote{ArtNoteKind::kUtf8,
                file,
                lineOfOffset(clean.bytes, static_cast<std::size_t>(first - clean.bytes.begin())),
                {}});
  }
  if (clean.iceColours) notes.push_back(ArtNote{ArtNoteKind::kIceColours, file, 0, {}});
  (void)place;
  if (clean.bytes.empty()) return std::nullopt;

  const ArtScreen screen = typeArt(clean.bytes);
  ArtPiece piece;
  piece.fileName = file;
  piece.colour = std::move(clean.bytes);
  piece.rows = screen.rows;
  for (std::size_t r = 0; r < screen.plainRows.size(); ++r) {
    if (r > 0) piece.plain += kLineEnd;
    piece.plain += screen.plainRows[r];
  }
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
      read.notes.push_back(ArtNote{ArtNoteKind::kUnreadable, *name, 0, bytes.error().reason});
      continue;
    }
    if (bytes->truncated) {
      read.notes.push_back(ArtNote{ArtNoteKind::kTooLarge, *name, 0, {}});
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
