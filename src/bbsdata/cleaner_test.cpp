// Tests of the doubled-CR cleaner: the streaming step on byte strings, and the file
// rewrite on a scratch directory, including a failure that must leave the file whole.
#include "bbsdata/cleaner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_support.h"

namespace pw {
namespace {

struct Case {
  const char* name;
  std::string in;
  std::string out;
};

const std::vector<Case> kCases = {
    {"CR CR LF", "a\r\r\nb", "a\r\nb"},
    {"CR CR CR LF", "a\r\r\r\nb", "a\r\nb"},
    {"CR LF CR LF unchanged", "a\r\n\r\nb", "a\r\n\r\nb"},
    {"LF CR, LF LF, single CR unchanged", "\n\r\n\nx\ry", "\n\r\n\nx\ry"},
    {"leading CR kept", "\rabc", "\rabc"},
    {"trailing CR CR", "abc\r\r", "abc\r"},
    {"cut before Ctrl-Z, CR before it kept", "ab\r\x1A\r\rcd", "ab\r"},
    {"Ctrl-Z first",
     "\x1A"
     "abc",
     ""},
    {"empty", "", ""},
    {"other bytes untouched", std::string("\x84\xB3\t\0z", 5), std::string("\x84\xB3\t\0z", 5)},
};

TEST(Cleaner, CleanChunkWholeAndSplitAtEveryByte) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (std::size_t split = 0; split <= c.in.size(); ++split) {
      CrCleanState state;
      std::string out;
      cleanChunk(state, std::string_view(c.in).substr(0, split), out);
      cleanChunk(state, std::string_view(c.in).substr(split), out);
      EXPECT_EQ(out, c.out) << "split at " << split;
      // The look for changes agrees with the table, wherever the chunks split.
      CrScan scan;
      scanForChanges(scan, std::string_view(c.in).substr(0, split));
      scanForChanges(scan, std::string_view(c.in).substr(split));
      EXPECT_EQ(scan.changes, c.in != c.out) << "split at " << split;
    }
  }
}

TEST(Cleaner, CleansFilesInPlace) {
  ScratchDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir.file("DAILYLMT.DAT"), c.in);
    EXPECT_TRUE(cleanDoubledCr(dir.open(), "DAILYLMT.DAT", "DAILYLMT.NEW"));
    EXPECT_EQ(readBytes(dir.file("DAILYLMT.DAT")), c.out);
    EXPECT_FALSE(exists(dir.file("DAILYLMT.NEW")));
  }
}

// The look for changes goes 16 bytes at a time: a doubled CR at every place of a long
// chunk is found, and the CRs are counted wherever they stand, past a lane's count too.
TEST(Cleaner, ChangesAndCrsFoundAtEveryPlaceOfALongChunk) {
  for (std::size_t at = 0; at + 1 < 200; ++at) {
    std::string bytes(200, 'x');
    bytes[at] = bytes[at + 1] = '\r';
    CrScan scan;
    scanForChanges(scan, bytes);
    EXPECT_TRUE(scan.changes) << "doubled CR at " << at;
  }
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += i % 3 == 0 ? "a\r\n" : "bc\r";
  CrScan scan;
  scanForChanges(scan, lines);
  EXPECT_FALSE(scan.changes);
  EXPECT_EQ(scan.crs, 5000u);
  // A CR in every other byte: the most a lane can count without a doubled CR.
  std::string everyOther;
  for (int i = 0; i < 20000; ++i) everyOther += "x\r";
  CrScan dense;
  scanForChanges(dense, everyOther);
  EXPECT_FALSE(dense.changes);
  EXPECT_EQ(dense.crs, 20000u);
}

// A file with nothing to clean is only read: no temporary file is even begun, so a
// directory where none can be made (here its name is taken) costs nothing.
TEST(Cleaner, ACleanFileIsReadAndNotWritten) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("DAILYLMT.NEW"));
  writeBytes(dir.file("DAILYLMT.NEW/keep"), "");
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir.file("DAILYLMT.DAT"), c.in);
    const Result<CleanCheck> check = checkCleaning(dir.open(), "DAILYLMT.DAT");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->needed, c.in != c.out);
    const Result<CleanedFile> cleaned = cleanDoubledCr(dir.open(), "DAILYLMT.DAT", "DAILYLMT.NEW");
    EXPECT_EQ(cleaned.ok(), c.in == c.out);
    if (cleaned) {
      EXPECT_TRUE(cleaned->alreadyClean);
      EXPECT_EQ(cleaned->lines, check->lines);
    }
    EXPECT_EQ(readBytes(dir.file("DAILYLMT.DAT")), c.in);
  }
  writeBytes(dir.file("DAILYLMT.DAT"), "10,1\r\n20,2\r\n30");
  const Result<CleanCheck> check = checkCleaning(dir.open(), "DAILYLMT.DAT");
  ASSERT_TRUE(check);
  EXPECT_EQ(check->lines, 3u);
}

// A file several read chunks long, with a doubled CR on every line.
TEST(Cleaner, StreamsLargeFiles) {
  std::string in;
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string line =
        "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), '.');
    in += line + "\r\r\n";
    expected += line + "\r\n";
  }
  ScratchDir dir;
  writeBytes(dir.file("SFDOOR.MNU"), in);
  EXPECT_TRUE(cleanDoubledCr(dir.open(), "SFDOOR.MNU", "SFDOOR.NEW"));
  EXPECT_EQ(readBytes(dir.file("SFDOOR.MNU")), expected);
}

// Megabytes with nothing to drop between CR runs that straddle the read chunks'
// boundaries: the file must come out as the in-memory step cleans it.
TEST(Cleaner, LongStretchesWithoutCrsAndRunsAcrossChunks) {
  const std::size_t mib = 1024 * 1024;
  std::string in;
  for (std::size_t boundary = 1; boundary <= 4; ++boundary) {
    in.append(boundary * mib - in.size() - 2, 'x');
    in += "\r\r\r\r\n";  // the run begins two bytes before a multiple of 1 MiB
  }
  // A chunk that ends in a CR, one with no CR at all, then one that begins with a CR:
  // that CR follows no CR and stays.
  in.append(5 * mib - 1 - in.size(), 'x');
  in += "\r";
  in.append(mib, 'y');
  in += "\r\n\x1A tail";
  std::string expected;
  CrCleanState state;
  cleanChunk(state, in, expected);
  ScratchDir dir;
  writeBytes(dir.file("DAILYLMT.DAT"), in);
  EXPECT_TRUE(cleanDoubledCr(dir.open(), "DAILYLMT.DAT", "DAILYLMT.NEW"));
  EXPECT_TRUE(readBytes(dir.file("DAILYLMT.DAT")) == expected);
}

TEST(Cleaner, LeftOverTempIsOverwrittenAndRemoved) {
  ScratchDir dir;
  writeBytes(dir.file("DAILYLMT.DAT"), "10\r\r\n");
  writeBytes(dir.file("DAILYLMT.NEW"), "stale temporary content");
  EXPECT_TRUE(cleanDoubledCr(dir.open(), "DAILYLMT.DAT", "DAILYLMT.NEW"));
  EXPECT_EQ(readBytes(dir.file("DAILYLMT.DAT")), "10\r\n");
  EXPECT_FALSE(exists(dir.file("DAILYLMT.NEW")));
}

// The lines readLine reads from `bytes` before atEnd, one by one.
std::size_t linesOf(const std::string& bytes) {
  FieldReader reader = makeFieldReader(bytes);
  std::size_t lines = 0;
  for (; !atEnd(reader); ++lines) readLine(reader);
  return lines;
}

TEST(Cleaner, CountsTheLinesItWrites) {
  const std::vector<std::string> cases = {
      "", "x", "\r\r\r", "a\r\r\nb", "a\r\n\r\n\n", "\n\r\r\n", "a\x1A\r\r", "\r\r\x1A", "a\rb\rc"};
  ScratchDir dir;
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    writeBytes(dir.file("F"), bytes);
    const Result<CleanedFile> cleaned = cleanDoubledCr(dir.open(), "F", "F.NEW");
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(*cleaned->lines, linesOf(readBytes(dir.file("F"))));
  }
  // Chunks with and without CRs, a CR LF across a chunk's end.
  std::string big(3 * 1024 * 1024, 'x');
  big[1024 * 1024 - 1] = '\r';
  big[1024 * 1024] = '\n';
  big += "\r\r\nlast";
  writeBytes(dir.file("F"), big);
  const Result<CleanedFile> cleaned = cleanDoubledCr(dir.open(), "F", "F.NEW");
  ASSERT_TRUE(cleaned);
  EXPECT_EQ(*cleaned->lines, 3u);
}

TEST(Cleaner, FailuresLeaveTheFileByteForByte) {
  const std::string original = std::string(100000, 'x') + "\r\r\n";
  if (FileSizeLimit::available()) {
    SCOPED_TRACE("temporary file cannot be written in full");
    ScratchDir dir;
    writeBytes(dir.file("DAILYLMT.DAT"), original);
    Result<CleanedFile> cleaned = CleanedFile{};
    {
      FileSizeLimit limit(4096);
      cleaned = cleanDoubledCr(dir.open(), "DAILYLMT.DAT", "DAILYLMT.NEW");
    }
    ASSERT_FALSE(cleaned);
    EXPECT_EQ(cleaned.error().path, dir.file("DAILYLMT.DAT"));
    EXPECT_FALSE(cleaned.error().reason.empty());
    EXPECT_EQ(readBytes(dir.file("DAILYLMT.DAT")), original);
    EXPECT_FALSE(exists(dir.file("DAILYLMT.NEW")));
  }
  {
    SCOPED_TRACE("file cannot be opened");
    ScratchDir dir;
    auto cleaned = cleanDoubledCr(dir.open(), "DAILYLMT.DAT", "DAILYLMT.NEW");
    ASSERT_FALSE(cleaned);
    EXPECT_EQ(cleaned.error().path, dir.file("DAILYLMT.DAT"));
    EXPECT_FALSE(exists(dir.file("DAILYLMT.NEW")));
    EXPECT_FALSE(exists(dir.file("DAILYLMT.DAT")));
  }
}

// The cleaning drops what follows the end-of-file mark; how much is counted, for the
// warning, also when it runs on past the chunk the mark was in.
TEST(Cleaner, CountsTheBytesDroppedAfterTheMark) {
  ScratchDir dir;
  struct DropCase {
    const char* name;
    std::string bytes;
    std::string cleaned;
    std::uint64_t dropped;
  };
  const std::vector<DropCase> cases = {
      {"no mark", "a\r\r\n", "a\r\n", 0},
      {"the mark last", "a\r\n\x1a", "a\r\n", 0},
      {"bytes after it", "a\r\n\x1a(C),LEVEL=10\r\n", "a\r\n", 14},
      {"a second mark among them", "a\x1a\x1a\x1a", "a", 2},
      {"3 MiB after it", "a\r\n\x1a" + std::string(3 * 1024 * 1024, 'z'), "a\r\n", 3 * 1024 * 1024},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(dir.file("SFDOOR.MNU"), c.bytes);
    const Result<CleanedFile> cleaned = cleanDoubledCr(dir.open(), "SFDOOR.MNU", "SFDOOR.NEW");
    ASSERT_TRUE(cleaned);
    EXPECT_EQ(cleaned->droppedAfterMark, c.dropped);
    EXPECT_EQ(readBytes(dir.file("SFDOOR.MNU")), c.cleaned);
  }
}

}  // namespace
}  // namespace pw
