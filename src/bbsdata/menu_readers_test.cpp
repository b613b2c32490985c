// Tests of the menu definition readers: record counting, field shifting, the filler,
// door keys and levels on byte strings, and the loaders on a scratch BBS directory.
#include "bbsdata/menu_readers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bbsdata/level_list.h"
#include "platform/test_support.h"

namespace pw {

// Shows an entry in a failed comparison.
void PrintTo(const MenuEntry& e, std::ostream* os) {
  *os << "{\"" << e.text << "\", \"" << e.level << "\", \"" << e.key << "\"}";
}

namespace {

// The readers build their filler in a function private to their own source file, so its value is
// restated here: the mark byte, level "1" and no key. A change to the filler has to be made in
// both places.
const MenuEntry kFiller{std::string(FILLER_MARK), "1", ""};
const MenuEntry kGoodbye{"Goodbye and Log Off", "1", "G"};
const MenuEntry kQuit{"Quit to Main Menu", "1", "Q"};

// Record i carries its own number in label and level, as in "A,Cmd 7,B,7,C", so a test can tell
// which record ended up at which place. Five fields per line keep records and lines in step.
std::string commandLines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i)
    bytes += "A,Cmd " + std::to_string(i) + ",B," + std::to_string(i) + ",C\r\n";
  return bytes;
}

TEST(CommandMenu, Records) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<MenuEntry> entries;  // the filler not included
  };
  // Records are counted in fields, not lines. In the six-field case "z" becomes the first field of
  // the second record, so that record reads z,2,B,x,20 and gives label "2" and level "x". The
  // third reads y,3,C,x,30, and the last "y" starts a fourth whose label and level stay empty.
  const std::vector<Case> cases = {
      {"empty file", "", {{"", "", ""}}},
      {"lines ending in CR LF",
       "1,Read,x,10,y\r\n2,Post,x,20,y\r\n",
       {{"Read", "10", ""}, {"Post", "20", ""}}},
      {"Ctrl-Z tail", "1,Read,x,10,y\r\n\x1A", {{"Read", "10", ""}}},
      {"trailing empty line", "1,Read,x,10,y\r\n\r\n", {{"Read", "10", ""}, {"", "", ""}}},
      {"last record without line end", "1,Read,x,10,y", {{"Read", "10", ""}}},
      {"last record with two fields", "1,Read", {{"Read", "", ""}}},
      {"record over two lines", "1,Read,x\r\n10,y\r\n", {{"Read", "10", ""}}},
      {"six fields shift the next records",
       "1,A,x,10,y,z\r\n2,B,x,20,y\r\n3,C,x,30,y\r\n",
       {{"A", "10", ""}, {"2", "x", ""}, {"3", "x", ""}, {"", "", ""}}},
      {"quoted label keeps commas, unquoted keeps trailing spaces",
       "1,\"Read, then post\",x,10,y\r\n2,Files  ,x,5,y\r\n",
       {{"Read, then post", "10", ""}, {"Files  ", "5", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldReader reader = makeFieldReader(c.bytes);
    const MenuRead read = parseCommandMenu(reader);
    // The cases list only what comes from the bytes; the filler follows even the empty record of
    // an empty file.
    std::vector<MenuEntry> expected = c.entries;
    expected.push_back(kFiller);
    EXPECT_EQ(read.entries, expected);
    EXPECT_EQ(read.ignoredRecords, 0u);
  }
}

TEST(CommandMenu, CountsAndCapacity) {
  struct Case {
    int records;
    std::size_t entries;
    std::size_t ignored;
  };
  // The filler always takes one of the 600 places, so 599 records fit exactly. With 650 records,
  // 599 are kept and 51 counted as ignored.
  for (const Case& c :
       std::vector<Case>{{10, 11, 0}, {11, 12, 0}, {599, 600, 0}, {600, 600, 1}, {650, 600, 51}}) {
    SCOPED_TRACE(c.records);
    FieldReader reader = makeFieldReader(commandLines(c.records));
    const MenuRead read = parseCommandMenu(reader);
    // Asserted rather than expected, because the indexing below relies on this size.
    ASSERT_EQ(read.entries.size(), c.entries);
    EXPECT_EQ(read.entries.back(), kFiller);
    // The entry before the filler is the last record kept: for 650 records, index 598 holds "Cmd
    // 599". This shows that the overflow is dropped from the end of the file.
    EXPECT_EQ(read.entries[c.entries - 2].text, "Cmd " + std::to_string(c.entries - 1));
    EXPECT_EQ(read.ignoredRecords, c.ignored);
  }
}

TEST(CommandMenu, ReadFromFile) {
  ScratchDir dir;
  // The first CR ends the fifth field and the CR LF after it ends an empty one. That empty field
  // opens a second record, which the end of the data leaves empty throughout.
  writeBytes(dir.file("SFMAIN.MNU"), "1,Read,x,10,y\r\r\n");
  const Result<MenuRead> read = readCommandMenu(dir.open(), "SFMAIN.MNU");
  ASSERT_TRUE(read);
  // Command menus are not cleaned: the doubled CR ends a field of its own.
  EXPECT_EQ(read->entries, (std::vector<MenuEntry>{{"Read", "10", ""}, {"", "", ""}, kFiller}));
  EXPECT_EQ(readBytes(dir.file("SFMAIN.MNU")), "1,Read,x,10,y\r\r\n");

  // A directory under the file's name makes the read fail without relying on permissions.
  std::filesystem::create_directory(dir.file("SFMSG.MNU"));
  const Result<MenuRead> failed = readCommandMenu(dir.open(), "SFMSG.MNU");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().path, dir.file("SFMSG.MNU"));
}

// The "L=" prefix sends each level through the cut at the first "=", so door 3 has level "3".
std::string doorLines(int count) {
  std::string bytes;
  for (int i = 1; i <= count; ++i)
    bytes += "Door " + std::to_string(i) + ",L=" + std::to_string(i) + "\r\n";
  return bytes;
}

TEST(DoorMenu, Records) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<MenuEntry> entries;  // the whole list
  };
  // Two fixed entries follow the doors, so an odd number of doors makes an odd total and brings
  // the filler. An empty file still gives one empty door: 1 + 2 entries, then the filler, makes 4.
  const std::vector<Case> cases = {
      {"empty file", "", {{"", "", "A"}, kGoodbye, kQuit, kFiller}},
      {"Ctrl-Z first",
       "\x1A"
       "Door,L=5\r\n",
       {{"", "", "A"}, kGoodbye, kQuit, kFiller}},
      {"one record", "Chess,L=10\r\n", {{"Chess", "10", "A"}, kGoodbye, kQuit, kFiller}},
      {"two records, no filler",
       "Chess,L=10\r\nGo,L=20\r\n",
       {{"Chess", "10", "A"}, {"Go", "20", "B"}, kGoodbye, kQuit}},
      {"blank line after the last record",
       "Chess,L=10\r\n\r\n",
       {{"Chess", "10", "A"}, {"", "", "B"}, kGoodbye, kQuit}},
      {"level fields: none, trailing, two \"=\"",
       "A,10\r\nB,L=\r\nC,L=5=6\r\n",
       {{"A", "10", "A"}, {"B", "", "B"}, {"C", "5=6", "C"}, kGoodbye, kQuit, kFiller}},
      {"text kept whole",
       "  " + std::string(100, 't') + "  ,L=1\r\n",
       {{std::string(100, 't') + "  ", "1", "A"}, kGoodbye, kQuit, kFiller}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FieldReader reader = makeFieldReader(c.bytes);
    const MenuRead read = parseDoorMenu(reader);
    EXPECT_EQ(read.entries, c.entries);
    EXPECT_EQ(read.ignoredRecords, 0u);
  }
  // The level "5=6" from the case above still has a value, since the number ends at the "=".
  EXPECT_EQ(levelValue("5=6"), 5);
}

TEST(DoorMenu, KeysAndCounts) {
  struct Case {
    int records;
    std::size_t entries;
    bool filler;
    std::size_t ignored;
  };
  // The list stays at 26 entries from 23 doors on: 23 + 2 + filler, or 24 + 2 without one. Of 30
  // doors, 6 are only counted.
  const std::vector<Case> cases = {
      {23, 26, true, 0},
      {24, 26, false, 0},
      {25, 26, false, 1},
      {30, 26, false, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    FieldReader reader = makeFieldReader(doorLines(c.records));
    const MenuRead read = parseDoorMenu(reader);
    ASSERT_EQ(read.entries.size(), c.entries);
    EXPECT_EQ(read.entries.back() == kFiller, c.filler);
    EXPECT_EQ(read.ignoredRecords, c.ignored);
  }
  // A new reader is needed for each parse, because parseDoorMenu reads its reader to the end.
  FieldReader reader = makeFieldReader(doorLines(24));
  const MenuRead read = parseDoorMenu(reader);
  struct Key {
    std::size_t record;
    const char* key;
  };
  // The places checked lie on both sides of each gap in the keys: F to H skips G, and P to R skips
  // Q.
  for (const Key& k :
       std::vector<Key>{{1, "A"}, {6, "F"}, {7, "H"}, {15, "P"}, {16, "R"}, {24, "Z"}}) {
    EXPECT_EQ(read.entries[k.record - 1].key, k.key) << "record " << k.record;
    EXPECT_EQ(read.entries[k.record - 1].text, "Door " + std::to_string(k.record));
  }
  EXPECT_EQ(read.entries[24], kGoodbye);
  EXPECT_EQ(read.entries[25], kQuit);
}

TEST(DoorMenu, CleanedThenRead) {
  {
    SCOPED_TRACE("cleaned first");
    ScratchDir dir;
    writeBytes(dir.file("sfdoor.mnu"), "Chess,L=10\r\r\nGo,L=20\r\r\n\x1A");
    const auto cleaned = cleanDoubledCr(dir.open(), "sfdoor.mnu", kDoorTempName);
    ASSERT_TRUE(cleaned);
    EXPECT_FALSE(cleaned->notDurable);
    const Result<MenuRead> read = readDoorMenu(dir.open(), "sfdoor.mnu");
    ASSERT_TRUE(read);
    // Were the doubled CR still there, its extra empty field would shift the records and the
    // second door would have an empty label and level "Go".
    EXPECT_EQ(read->entries,
              (std::vector<MenuEntry>{{"Chess", "10", "A"}, {"Go", "20", "B"}, kGoodbye, kQuit}));
    EXPECT_EQ(readBytes(dir.file("sfdoor.mnu")), "Chess,L=10\r\nGo,L=20\r\n");
    EXPECT_FALSE(exists(dir.file("SFDOOR.NEW")));
  }
  {
    SCOPED_TRACE("cleaning fails: read as the cleaning would leave it, the file untouched");
    ScratchDir dir;
    // The text after the Ctrl-Z has the form of a door record, so a reader that went past it would
    // return a third door. The run of three CRs must also shrink to one.
    writeBytes(dir.file("SFDOOR.MNU"), "Chess,L=10\r\r\nGo,L=20\r\r\r\n\x1a(C),LEVEL=10\r\n");
    // A directory that is not empty holds the temporary name, so the cleaning can neither write
    // its file there nor clear the name with a plain remove.
    std::filesystem::create_directory(dir.file("SFDOOR.NEW"));
    writeBytes(dir.file("SFDOOR.NEW/keep"), "");
    const auto cleaned = cleanDoubledCr(dir.open(), "SFDOOR.MNU", kDoorTempName);
    ASSERT_FALSE(cleaned);
    // The error names the menu file, not the temporary one that got in the way.
    EXPECT_EQ(cleaned.error().path, dir.file("SFDOOR.MNU"));
    const Result<MenuRead> read = readDoorMenu(dir.open(), "SFDOOR.MNU");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->entries,
              (std::vector<MenuEntry>{{"Chess", "10", "A"}, {"Go", "20", "B"}, kGoodbye, kQuit}));
    EXPECT_EQ(readBytes(dir.file("SFDOOR.MNU")),
              "Chess,L=10\r\r\nGo,L=20\r\r\r\n\x1a(C),LEVEL=10\r\n");
  }
  {
    SCOPED_TRACE("cannot be opened");
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("SFDOOR.MNU"));
    const Result<MenuRead> read = readDoorMenu(dir.open(), "SFDOOR.MNU");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().path, dir.file("SFDOOR.MNU"));
  }
}

}  // namespace
}  // namespace pw
