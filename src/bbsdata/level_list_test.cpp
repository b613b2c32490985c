// Tests of the level list: the value of level texts, the level text of a line, the
// reading of DAILYLMT.DAT from bytes, and the loader on a scratch BBS directory.
#include "bbsdata/level_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/test_support.h"

namespace pw {
namespace {

TEST(LevelValue, Table) {
  struct Case {
    std::string text;
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"10", 10},
      {"010", 10},
      {"  10", 10},
      {" \t\n7", 7},
      {"\r7", 0},  // only blanks, tabs and LFs are skipped
      {"1 2", 1},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"+7", 7},
      {"-1", -1},
      {"- 5", 0},
      {"-", 0},
      {".", 0},
      {"2.5", 2.5},
      {".5", 0.5},
      {"1.2.3", 1.2},
      {"1e2", 100},
      {"1E2", 100},
      {"1d2", 100},
      {"1D2", 100},
      {"1e+2", 100},
      {"5e-1", 0.5},
      {"1e", 1},
      {"1e+", 1},
      {"1.5E400", 15},
      {"1e308", 1e308},
      {"1e309", 1},
      {"1e-308", 1e-308},
      {"1e-309", 1},
      {"2.5e-308", 25},    // the point lowers the scale to -309: out of range
      {"1.0e308", 1e308},  // the digit after the point lowers the scale to 307
      {"9e308", inf},      // in range: the number itself overflows
      {"-9e308", -inf},
      // Just under the largest double it rounds to that; past half its last place, to
      // infinity.
      {"179769313486231570e291", std::numeric_limits<double>::max()},
      {"179769313486231575e291", std::numeric_limits<double>::max()},  // above it, rounds down
      {"17976931348623159e292", inf},
      {"123456789012345", 123456789012345},
      {"-999999999999999", -999999999999999},
      // 18 significant digits, leading zeros among them; further ones scale or vanish.
      {"000000000000000000123", 0},
      {"000000000000000012345", 12000},
      {"00000000000000001.2345", 1.2},
      {"1234567890123456789", 1234567890123456780.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(levelValue(c.text), c.value) << "text: \"" << c.text << "\"";
  }
}

TEST(LevelList, LevelTextOfLine) {
  struct Case {
    std::string line;
    std::string level;
  };
  const std::vector<Case> cases = {
      {"10,20,30", "10"}, {"10", "10"}, {",5", ""}, {"", ""}, {" 10 ,x", " 10 "}, {"a,b,c", "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(levelTextOf(c.line), c.level) << "line: \"" << c.line << "\"";
  }
}

std::string numberedLines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += std::to_string(i) + ",x\r\n";
  return bytes;
}

TEST(LevelList, ReadFromBytes) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> levels;
  };
  const std::vector<Case> cases = {
      {"lines with fields", "10,1,2\r\n20,3\r\n", {"10", "20"}},
      {"empty file", "", {""}},
      {"comma first and empty line both count", ",x\r\n\r\n30\r\n", {"", "", "30"}},
      {"trailing empty line", "10\r\n\r\n", {"10", ""}},
      {"last line without line end", "10\r\n20", {"10", "20"}},
      {"leading blank kept", " 10,x\r\n", {" 10"}},
      {"LF-only file is one line", "10,a\n20,b\n", {"10"}},
      {"order and repeats kept", "50\r\n10\r\n50\r\n", {"50", "10", "50"}},
      {"Ctrl-Z ends the list",
       "10\r\n\x1A"
       "20\r\n",
       {"10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldReader reader = makeFieldReader(c.bytes);
    const LevelList list = readLevelList(reader);
    EXPECT_EQ(list.levels, c.levels);
    EXPECT_EQ(list.ignoredLines, 0u);
  }
}

TEST(LevelList, LinesPastTheHundredthAreCounted) {
  struct Case {
    int lines;
    std::size_t ignored;
  };
  for (const Case& c : std::vector<Case>{{100, 0}, {101, 1}, {250, 150}}) {
    SCOPED_TRACE(c.lines);
    FieldReader reader = makeFieldReader(numberedLines(c.lines));
    const LevelList list = readLevelList(reader);
    ASSERT_EQ(list.levels.size(), kMaxLevels);
    EXPECT_EQ(list.levels.back(), "100");
    EXPECT_EQ(list.ignoredLines, c.ignored);
  }
}

TEST(LevelList, LoadCleansAndReads) {
  ScratchDir dir;
  writeBytes(dir.file("dailylmt.dat"), "10,a\r\r\n20,b\r\n\x1A");
  const auto cleaned = cleanDoubledCr(dir.open(), "dailylmt.dat", kLevelTempName);
  ASSERT_TRUE(cleaned);
  EXPECT_FALSE(cleaned->notDurable) << "no warning";
  EXPECT_EQ(*cleaned->lines, 2u);
  const Result<LevelList> list = readLevelFile(dir.open(), "dailylmt.dat", *cleaned->lines);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->levels, (std::vector<std::string>{"10", "20"}));
  EXPECT_EQ(readBytes(dir.file("dailylmt.dat")), "10,a\r\n20,b\r\n");
  EXPECT_FALSE(exists(dir.file("DAILYLMT.NEW")));
  EXPECT_FALSE(exists(dir.file("dailylmt.new")));
}

// The cleaning counts the lines it writes, so the lines past the 100th need no second
// reading; without a count they are counted from the file.
TEST(LevelList, LinesPastTheLastLevelCountedByTheCleaning) {
  ScratchDir dir;
  std::string bytes;
  for (int i = 1; i <= 105; ++i) bytes += std::to_string(i) + ",1\r\r\n";
  writeBytes(dir.file("DAILYLMT.DAT"), bytes);
  const auto cleaned = cleanDoubledCr(dir.open(), "DAILYLMT.DAT", kLevelTempName);
  ASSERT_TRUE(cleaned);
  EXPECT_EQ(*cleaned->lines, 105u);
  for (const auto& [known, ignored] :
       {std::pair<std::optional<std::size_t>, std::size_t>{105, 5}, {std::nullopt, 5}, {150, 50}}) {
    SCOPED_TRACE(known ? std::to_string(*known) : "no count");
    const Result<LevelList> list = readLevelFile(dir.open(), "DAILYLMT.DAT", known);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->levels.size(), kMaxLevels);
    EXPECT_EQ(list->ignoredLines, ignored);
  }
}

TEST(LevelList, LoadFailures) {
  {
    SCOPED_TRACE("cleaning fails: the file is read as the cleaning would leave it");
    ScratchDir dir;
    writeBytes(dir.file("DAILYLMT.DAT"), "10\r\r\n20\r\n");
    std::filesystem::create_directory(dir.file("DAILYLMT.NEW"));
    writeBytes(dir.file("DAILYLMT.NEW/keep"), "");
    const auto cleaned = cleanDoubledCr(dir.open(), "DAILYLMT.DAT", kLevelTempName);
    ASSERT_FALSE(cleaned);
    EXPECT_EQ(cleaned.error().path, dir.file("DAILYLMT.DAT"));
    const Result<LevelList> list = readLevelFile(dir.open(), "DAILYLMT.DAT");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->levels, (std::vector<std::string>{"10", "20"}));
    EXPECT_EQ(readBytes(dir.file("DAILYLMT.DAT")), "10\r\r\n20\r\n");
  }
  {
    SCOPED_TRACE("cannot be opened");
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("DAILYLMT.DAT"));
    const Result<LevelList> list = readLevelFile(dir.open(), "DAILYLMT.DAT");
    ASSERT_FALSE(list);
    EXPECT_EQ(list.error().path, dir.file("DAILYLMT.DAT"));
  }
}

}  // namespace
}  // namespace pw
