// Tests of the field reader: byte strings in, fields and lines out, and the same
// results when the bytes stream from a file through the read-ahead buffer.
#include "bbsdata/field_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_support.h"

namespace pw {
namespace {

// Runs `ops` ('F' readField, 'L' readLine) and returns the texts read.
std::vector<std::string> run(FieldReader& reader, std::string_view ops) {
  std::vector<std::string> out;
  for (char op : ops) out.push_back(op == 'F' ? readField(reader) : readLine(reader));
  return out;
}

// A reader streaming `bytes` from a file in `dir`, as the loaders bind one.
struct StreamedReader {
  InputFile file;
  FieldReader reader;

  StreamedReader(const ScratchDir& dir, const std::string& bytes) {
    writeBytes(dir.file("f"), bytes);
    Result<InputFile> opened = openForReading(dir.file("f"));
    EXPECT_TRUE(opened);
    if (opened) file = std::move(*opened);
    reader = makeFieldReader(file);
  }
  StreamedReader(const StreamedReader&) = delete;
  StreamedReader& operator=(const StreamedReader&) = delete;
};

struct Case {
  const char* name;
  std::string bytes;
  std::string ops;
  std::vector<std::string> expected;
  bool atEndAfter;
};

const std::vector<Case> kCases = {
    {"empty field between commas", "a,,b", "FFF", {"a", "", "b"}, true},
    {"quoted field keeps commas and line end", "\"x,y\r\nz\",w", "FF", {"x,y\r\nz", "w"}, true},
    {"leading spaces skipped, trailing kept", "  ab  ,cd", "FF", {"ab  ", "cd"}, true},
    {"spaces inside quotes kept, after them skipped", " \" ab \"  ,c", "FF", {" ab ", "c"}, true},
    {"quote after the first byte is ordinary", "ab\"cd\",e", "FF", {"ab\"cd\"", "e"}, true},
    {"bytes after closing quote start next field", "\"ab\"cd,e", "FFF", {"ab", "cd", "e"}, true},
    {"empty quoted field", "\"\",x", "FF", {"", "x"}, true},
    {"one-byte quoted field", "\",\",x", "FF", {",", "x"}, true},
    {"record spread over lines", "a,b\r\nc,d\r\ne\r\n", "FFFFF", {"a", "b", "c", "d", "e"}, true},
    {"trailing comma adds empty field", "a,\r\nb", "FFF", {"a", "", "b"}, true},
    {"trailing comma before lone LF", "a,\nb", "FFF", {"a", "", "b"}, true},
    {"doubled CR adds empty field", "a\r\r\nb", "FFF", {"a", "", "b"}, true},
    {"unclosed quote runs to end of data", "\"abc", "F", {"abc"}, true},
    {"unclosed quote stops at Ctrl-Z", "\"ab\x1A\"c", "F", {"ab"}, true},
    {"Ctrl-Z ends the data for good",
     "abc\x1A"
     "def",
     "FFL",
     {"abc", "", ""},
     true},
    {"spaces up to end of data", "   ", "F", {""}, true},
    {"empty data", "", "FL", {"", ""}, true},
    {"field before a closing-quote Ctrl-Z", "\"a\"\x1A", "FF", {"a", ""}, true},
    {"bytes pass untranslated", "\x84\xB3,\t x", "FF", {"\x84\xB3", "\t x"}, true},
    {"line keeps commas, quotes, leading spaces", " a,\"b\"\r\n", "L", {" a,\"b\""}, true},
    {"line keeps a lone LF", "a\nb\r\nc", "LL", {"a\nb", "c"}, true},
    {"empty line and doubled CR", "\r\nx\r\r\ny", "LLLL", {"", "x", "", "y"}, true},
    {"last line without line end", "abc", "L", {"abc"}, true},
    {"one-byte line", ",\r\n", "L", {","}, true},
    {"lone CR ends a line", "a\rb", "LL", {"a", "b"}, true},
    {"mixed reads continue where the last stopped", "x,y z\r\nw", "FLF", {"x", "y z", "w"}, true},
    {"not at end before the last field", "a,b", "F", {"a"}, false},
};

void expectCase(FieldReader& reader, const Case& c) {
  EXPECT_EQ(run(reader, c.ops), c.expected);
  EXPECT_EQ(atEnd(reader), c.atEndAfter);
}

TEST(FieldReader, CasesFromMemory) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    FieldReader reader = makeFieldReader(c.bytes);
    expectCase(reader, c);
  }
}

TEST(FieldReader, CasesFromFile) {
  ScratchDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    StreamedReader streamed(dir, c.bytes);
    expectCase(streamed.reader, c);
    EXPECT_TRUE(streamed.reader.status);
  }
}

// Each tail is placed so that every one of its bytes falls once at the start of a
// refill of the reader's read-ahead buffer: the file reader must give what the
// in-memory reader gives.
TEST(FieldReader, FileReadsMatchMemoryAcrossBufferBoundaries) {
  constexpr std::size_t kReadAhead = kReadAheadBytes;
  const std::vector<std::string> tails = {"a\r\nb", "\"q,\r\n\"  ,c", "x\r\r\ny", "  y ,z\x1A"};
  ScratchDir dir;
  for (const std::string& tail : tails) {
    for (std::size_t shift = 0; shift <= tail.size(); ++shift) {
      for (std::string_view ops : {"FFFF", "LLLL", "FLFL"}) {
        const std::string bytes = std::string(kReadAhead - shift, 'p') + "," + tail;
        SCOPED_TRACE("tail " + std::to_string(&tail - tails.data()) + ", shift " +
                     std::to_string(shift) + ", ops " + std::string(ops));
        FieldReader memory = makeFieldReader(bytes);
        StreamedReader streamed(dir, bytes);
        EXPECT_EQ(run(streamed.reader, ops), run(memory, ops));
        EXPECT_EQ(atEnd(streamed.reader), atEnd(memory));
      }
    }
  }
}

// The lines readLine would give before atEnd, counted one by one: what skipLines must
// match without reading them.
std::size_t linesReadOneByOne(FieldReader& reader) {
  std::size_t lines = 0;
  while (!atEnd(reader)) {
    readLine(reader);
    ++lines;
  }
  return lines;
}

TEST(FieldReader, SkipLinesCountsWhatReadLineWouldRead) {
  const std::vector<std::string> cases = {
      "",           "x",          "\r",         "\n",        "\r\n",           "\r\r",
      "\r\n\n",     "a\r\nb",     "a\r\nb\r\n", "a\nb\n",    "a\r\r\nb\r\r\n", "\n\r\n\r",
      "a\x1A\r\nb", "\r\n\x1A\r", "\x1A",       "a\r\n\x1A", "\r\n\r\n\n\n",   "a,b\rc\r\n"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    FieldReader oneByOne = makeFieldReader(bytes);
    FieldReader skipped = makeFieldReader(bytes);
    EXPECT_EQ(skipLines(skipped), linesReadOneByOne(oneByOne));
    EXPECT_TRUE(atEnd(skipped));
  }
  // After lines already read, as the level list does past its 100th.
  FieldReader reader = makeFieldReader("1\r\n2\r\n3\r\n4");
  readLine(reader);
  EXPECT_EQ(skipLines(reader), 3u);
}

// Each tail is placed so that a CR, its LF or the last line fall at a refill of the
// read-ahead buffer.
TEST(FieldReader, SkipLinesAcrossBufferBoundaries) {
  const std::vector<std::string> tails = {"\r\n\r\n", "\r\nx", "\r\r\n\n", "\r\n\x1A\r\n", "x\r"};
  ScratchDir dir;
  for (const std::string& tail : tails) {
    for (std::size_t shift = 0; shift <= tail.size(); ++shift) {
      const std::string bytes = "a\r\n" + std::string(kReadAheadBytes - 3 - shift, 'p') + tail;
      SCOPED_TRACE("tail " + testing::PrintToString(tail) + ", shift " + std::to_string(shift));
      FieldReader memory = makeFieldReader(bytes);
      StreamedReader streamed(dir, bytes);
      EXPECT_EQ(skipLines(streamed.reader), linesReadOneByOne(memory));
      EXPECT_TRUE(atEnd(streamed.reader));
    }
  }
}

TEST(FieldReader, OverlongFieldsAreCutAndSkipped) {
  const std::string longText(kMaxFieldBytes + 1000, 'x');
  const std::string kept(kMaxFieldBytes, 'x');
  struct LongCase {
    const char* name;
    std::string bytes;
    std::string ops;
    std::vector<std::string> expected;
  };
  const std::vector<LongCase> cases = {
      {"unquoted field", longText + ",next", "FF", {kept, "next"}},
      {"quoted field with commas", "\"" + longText + ",y\",next", "FF", {kept, "next"}},
      {"line", longText + "\r\nnext", "LL", {kept, "next"}},
  };
  ScratchDir dir;
  for (const LongCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamedReader streamed(dir, c.bytes);
    EXPECT_EQ(run(streamed.reader, c.ops), c.expected);
    EXPECT_TRUE(atEnd(streamed.reader));
  }
}

TEST(FieldReader, FailedReadEndsTheDataAndIsKept) {
  ScratchDir dir;
  InputFile file = inputFileWithFailingReads(dir.path);
  ASSERT_NE(file.handle, kNoHandle);
  FieldReader reader = makeFieldReader(file);
  EXPECT_EQ(readField(reader), "");
  EXPECT_TRUE(atEnd(reader));
  ASSERT_FALSE(reader.status);
  EXPECT_EQ(reader.status.error().path, dir.path);
}

// A file that could not be cleaned in place, read as the cleaning leaves it: a doubled
// CR split across the read-ahead buffer, a whole buffer of dropped CRs, and data that
// ends at the first Ctrl-Z.
TEST(FieldReader, CleaningReaderReadsTheCleanedBytes) {
  ScratchDir dir;
  const std::string longLine(kReadAheadBytes - 1, 'a');
  const std::string bytes =
      longLine + "\r" + std::string(kReadAheadBytes + 7, '\r') + "\nb,c\r\r\n\r\r\x1a" + "d\r\n";
  writeBytes(dir.file("f"), bytes);
  Result<InputFile> file = openForReading(dir.file("f"));
  ASSERT_TRUE(file);
  FieldReader reader = makeCleaningFieldReader(*file);
  const std::string kept = longLine.substr(0, kMaxFieldBytes);
  EXPECT_EQ(run(reader, "LFFL"), (std::vector<std::string>{kept, "b", "c", ""}));
  EXPECT_TRUE(atEnd(reader));
  EXPECT_TRUE(reader.status);
  // The plain reader sees every CR as a line end.
  Result<InputFile> again = openForReading(dir.file("f"));
  ASSERT_TRUE(again);
  FieldReader plain = makeFieldReader(*again);
  EXPECT_EQ(run(plain, "LL"), (std::vector<std::string>{kept, ""}));
  EXPECT_FALSE(atEnd(plain));
}

}  // namespace
}  // namespace pw
