// Field and line reading over a read-ahead buffer; each operation scans spans of the
// buffer rather than single bytes, and refills it only when it runs dry.
#include "bbsdata/field_reader.h"

#include <algorithm>
#include <cstring>

namespace pw {

namespace {

constexpr char kSpace = ' ';
constexpr char kQuote = '"';
constexpr char kComma = ',';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

// Where the data of the buffer ends: its first Ctrl-Z, found once per fill so that
// the scans below need look for their own stop bytes only.
std::size_t ctrlZOrEnd(const FieldReader& reader) {
  if (reader.end == 0) return 0;  // an empty buffer may have no storage for memchr
  const void* ctrlZ = std::memchr(reader.buffer.data(), kCtrlZ, reader.end);
  return ctrlZ == nullptr
             ? reader.end
             : static_cast<std::size_t>(static_cast<const char*>(ctrlZ) - reader.buffer.data());
}

// Makes at least one unconsumed byte available; false when the data is exhausted.
bool fill(FieldReader& reader) {
  if (reader.pos < reader.end) return true;
  if (reader.eof || reader.file == nullptr) return false;
  reader.pos = 0;
  reader.end = 0;
  for (;;) {
    Result<std::size_t> count = readSome(*reader.file, reader.buffer.data(), reader.buffer.size());
    if (!count || *count == 0) {
      reader.eof = true;
      if (!count) reader.status = count.error();
      return false;
    }
    std::size_t size = *count;
    if (reader.cleaning) {
      size =
          filterDoubledCr(reader.filter, reader.buffer.data(), size, reader.buffer.data()).length;
      if (reader.filter.ended) reader.eof = true;  // nothing after the Ctrl-Z is data
      if (size == 0) {
        if (reader.eof) return false;
        continue;  // a chunk of dropped CRs only
      }
    }
    reader.end = size;
    reader.dataEnd = ctrlZOrEnd(reader);
    return true;
  }
}

// The next byte, which exists: call only after fill() returned true.
char current(const FieldReader& reader) {
  return reader.buffer[reader.pos];
}

bool nextIs(FieldReader& reader, char byte) {
  return fill(reader) && current(reader) == byte;
}

void skipSpaces(FieldReader& reader) {
  while (nextIs(reader, kSpace)) ++reader.pos;
}

// Consumes bytes up to the first stop byte that `findStop`(begin, limit) points at
// (limit when there is none), or up to the end of data, appending them to `out` while
// it holds fewer than kMaxFieldBytes.
template <typename FindStop>
void takeUntil(FieldReader& reader, FindStop findStop, std::string& out) {
  while (fill(reader)) {
    const char* begin = reader.buffer.data() + reader.pos;
    const char* limit = reader.buffer.data() + reader.dataEnd;
    const char* stop = findStop(begin, limit);
    const auto count = static_cast<std::size_t>(stop - begin);
    out.append(begin, std::min(count, kMaxFieldBytes - out.size()));
    reader.pos += count;
    if (stop != reader.buffer.data() + reader.end) return;  // a stop byte or the Ctrl-Z
  }
}

// Stops at `byte`; memchr keeps long lines and quoted texts cheap.
auto stopAt(char byte) {
  return [byte](const char* begin, const char* limit) {
    const void* found = std::memchr(begin, byte, static_cast<std::size_t>(limit - begin));
    return found == nullptr ? limit : static_cast<const char*>(found);
  };
}

// Consumes a CR and an LF right after it.
void consumeCrLf(FieldReader& reader) {
  ++reader.pos;
  if (nextIs(reader, kLf)) ++reader.pos;
}

// The line ends inside a quoted text: CR LF, a lone CR, a lone LF.
std::size_t lineEndsIn(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == kCr || (text[i] == kLf && (i == 0 || text[i - 1] != kCr))) ++count;
  }
  return count;
}

// The field's separator was a line end (or the data ended): the next field begins a line.
void endLine(FieldReader& reader, bool consumed) {
  if (consumed) ++reader.lineEnds;
  reader.fieldEndedLine = true;
  reader.atLineStart = true;
}

}  // namespace

FieldReader makeFieldReader(std::string_view bytes) {
  FieldReader reader;
  reader.buffer.assign(bytes.begin(), bytes.end());
  reader.end = bytes.size();
  reader.dataEnd = ctrlZOrEnd(reader);
  reader.eof = true;
  return reader;
}

FieldReader makeFieldReader(InputFile& file) {
  FieldReader reader;
  reader.file = &file;
  reader.buffer.resize(kReadAheadBytes);
  return reader;
}

FieldReader makeCleaningFieldReader(InputFile& file) {
  FieldReader reader = makeFieldReader(file);
  reader.cleaning = true;
  return reader;
}

bool atEnd(FieldReader& reader) {
  return !fill(reader) || current(reader) == kCtrlZ;
}

std::string readField(FieldReader& reader) {
  std::string text;
  skipSpaces(reader);
  reader.fieldLine = reader.lineEnds + 1;
  reader.fieldBeganLine = reader.atLineStart;
  reader.fieldEndedLine = false;
  reader.atLineStart = false;
  if (atEnd(reader)) {
    endLine(reader, false);
    return text;
  }
  if (current(reader) == kQuote) {
    ++reader.pos;
    takeUntil(reader, stopAt(kQuote), text);
    reader.lineEnds += lineEndsIn(text);
    if (atEnd(reader)) {  // no closing quote: the field ran to the end of data
      endLine(reader, false);
      return text;
    }
    ++reader.pos;
    skipSpaces(reader);
  } else {
    takeUntil(
        reader,
        [](const char* begin, const char* limit) {
          return std::find_if(begin, limit,
                              [](char c) { return c == kComma || c == kCr || c == kLf; });
        },
        text);
  }
  if (!fill(reader)) {
    endLine(reader, false);
    return text;
  }
  switch (current(reader)) {
    case kComma:
      ++reader.pos;
      break;
    case kLf:
      ++reader.pos;
      endLine(reader, true);
      break;
    case kCr:
      consumeCrLf(reader);
      endLine(reader, true);
      break;
    case kCtrlZ:
      endLine(reader, false);
      break;
    default:  // after a closing quote: the byte begins the next field
      break;
  }
  return text;
}

std::string readLine(FieldReader& reader) {
  std::string text;
  if (atEnd(reader)) return text;
  takeUntil(reader, stopAt(kCr), text);
  if (nextIs(reader, kCr)) {
    consumeCrLf(reader);
    ++reader.lineEnds;
  }
  reader.atLineStart = true;
  return text;
}

}  // namespace pw

namespace pw {

void tallyLines(LineTally& tally, std::string_view piece, std::size_t crs) {
  if (piece.empty()) return;
  tally.crs += crs;
  std::size_t tail = 0;
  if (crs > 0) {
    tail = piece.rfind(kCr) + 1;
    tally.hasTail = false;
    tally.afterCr = true;
  }
  if (tail < piece.size()) {
    if (tally.afterCr && piece[tail] == kLf) ++tail;
    tally.hasTail = tally.hasTail || tail < piece.size();
    tally.afterCr = false;
  }
}

std::size_t talliedLines(const LineTally& tally) {
  return tally.crs + (tally.hasTail ? 1 : 0);
}

std::size_t skipLines(FieldReader& reader) {
  LineTally tally;
  while (fill(reader)) {
    const std::string_view piece(reader.buffer.data() + reader.pos, reader.dataEnd - reader.pos);
    tallyLines(tally, piece, static_cast<std::size_t>(std::count(piece.begin(), piece.end(), kCr)));
    reader.pos = reader.dataEnd;
    if (reader.dataEnd != reader.end) break;  // the Ctrl-Z ends the data
  }
  return talliedLines(tally);
}

}  // namespace pw
