// Reads a BBS text file as comma-separated fields or as lines, ending the data at the
// file's end or its first Ctrl-Z. Works over bytes in memory or streams an open file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/cr_filter.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

// The most bytes of one field or line kept; the rest of a longer one is skipped up to
// its separator, so a huge field costs no memory and the read still ends.
inline constexpr std::size_t kMaxFieldBytes = 64 * 1024;

// How much of a file the reader reads ahead at a time.
inline constexpr std::size_t kReadAheadBytes = 256 * 1024;

struct FieldReader {
  InputFile* file = nullptr;  // null: `buffer` holds all the data
  std::vector<char> buffer;   // bytes read ahead and not yet consumed start at `pos`
  std::size_t pos = 0;
  std::size_t end = 0;      // bytes in `buffer` that are valid
  std::size_t dataEnd = 0;  // the first Ctrl-Z in `buffer`, else `end`
  bool eof = false;         // the file has no more bytes (or a read failed)
  Result<void> status;      // the failed read that ended the data early, if any
  bool cleaning = false;    // the file's bytes pass through the doubled-CR rule as read
  CrFilter filter;
  // Where the fields read stand, to name a record's line to the sysop: a line ends at a
  // CR LF, a lone CR or a lone LF (in a quoted field too).
  std::size_t lineEnds = 0;     // line ends consumed so far
  bool atLineStart = true;      // nothing but spaces consumed since the last line end
  std::size_t fieldLine = 0;    // the line the last field read began on, from 1
  bool fieldBeganLine = false;  // only spaces stood before it on its line
  bool fieldEndedLine = false;  // a line end, or the end of data, came right after it
};

// A reader over `bytes` (copied); used by tests and for data already in memory.
FieldReader makeFieldReader(std::string_view bytes);

// A reader that streams `file` through a fixed buffer; `file` must outlive it.
FieldReader makeFieldReader(InputFile& file);

// A reader of `file` as the cleaning would leave it: every doubled CR made one and the
// data ended at the first Ctrl-Z, as the bytes are read (the file itself is untouched).
// For a file that could not be cleaned in place; the same as makeFieldReader on a clean
// one.
FieldReader makeCleaningFieldReader(InputFile& file);

// Reads one field and consumes the separator after it, noting where the field stood
// (`fieldLine`, `fieldBeganLine`, `fieldEndedLine`). Empty text at the end of data.
std::string readField(FieldReader& reader);

// Reads the rest of the current line and consumes its CR (and an LF after it).
std::string readLine(FieldReader& reader);

// True at the end of data: no next byte (end of file or a failed read) or a Ctrl-Z next.
// A failed read ends the data like the end of the file and is kept in `reader.status`,
// so a loader can tell a damaged read from a short file.
bool atEnd(FieldReader& reader);

// The lines of data seen piece by piece, counted as readLine would read them: every
// CR ends one line, and a last line without a CR counts when anything but the LF that
// belongs to the CR before it follows that CR. No line is looked at one by one.
struct LineTally {
  std::size_t crs = 0;
  bool afterCr = false;  // the last byte seen was a CR: an LF next belongs to it
  bool hasTail = false;  // bytes of a line not ended by a CR yet
};

// Adds `piece`, the next bytes of the data (before any Ctrl-Z), holding `crs` CRs.
void tallyLines(LineTally& tally, std::string_view piece, std::size_t crs);

// The readLine calls the tallied data takes before atEnd.
std::size_t talliedLines(const LineTally& tally);

// Skips every line up to the end of data and returns how many readLine calls that
// would have taken while atEnd was false (one for a last line without a CR), without
// building their text: a scan for the CRs at memory speed.
std::size_t skipLines(FieldReader& reader);

}  // namespace pw
