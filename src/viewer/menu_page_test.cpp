// The access matrix by the rows the display files hold, and the page collected from a
// scratch BBS: identical screens shown once, missing and stale files flagged.
#include "viewer/menu_page.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "display/art.h"
#include "display/display_writer.h"
#include "display/rows.h"
#include "platform/test_support.h"

namespace pw {
namespace {

std::vector<std::vector<bool>> seenOf(const std::vector<MenuEntry>& entries,
                                      const std::vector<std::string>& levels, MenuArea area) {
  return buildAccessMatrix(entries, levels, areaSpec(area)).seen;
}

TEST(AccessMatrix, ALevelSeesWhatItsRowsHold) {
  const std::vector<std::string> levels = {"10", "5", "1E1", "50"};
  // Users 10, Setup 50, Logs 20, then the filler, which is no command of the matrix.
  const std::vector<MenuEntry> sysop = {
      {"Users", "10", ""}, {"Setup", "50", ""}, {"Logs", "20", ""}, {"\x84", "1", ""}};
  const AccessMatrix m = buildAccessMatrix(sysop, levels, areaSpec(MenuArea::Sysop));
  EXPECT_EQ(m.commands, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(m.seen, (std::vector<std::vector<bool>>{{true, false, true, true},
                                                    {false, false, false, true},
                                                    {false, false, false, true}}));
  EXPECT_TRUE(seesNothing(m, 1));
  EXPECT_FALSE(seesNothing(m, 0));
  EXPECT_FALSE(seenByNoLevel(m, 1));
}

TEST(AccessMatrix, CommandsTheFilesLeaveOutAreNotSeen) {
  // An empty text on the left hides its partner; a row repeating the one before it ends
  // the rows written, so the second A and B are in no file.
  const std::vector<MenuEntry> main = {{"", "1", ""},  {"Hidden", "1", ""}, {"A", "1", ""},
                                       {"B", "1", ""}, {"A", "1", ""},      {"B", "1", ""}};
  const AccessMatrix m = buildAccessMatrix(main, {"1"}, areaSpec(MenuArea::Main));
  EXPECT_EQ(m.commands, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(m.seen, (std::vector<std::vector<bool>>{{false}, {true}, {true}, {false}, {false}}));
  EXPECT_TRUE(seenByNoLevel(m, 0));
  // Doors write every row.
  EXPECT_EQ(seenOf(main, {"1"}, MenuArea::Doors),
            (std::vector<std::vector<bool>>{{false}, {true}, {true}, {true}, {true}}));
}

struct ScratchBbs {
  ScratchDir dir;
  ScratchBbs() {
    std::filesystem::create_directories(dir.file("bbs"));
    std::filesystem::create_directories(dir.file("display"));
    writeBytes(dir.file("PNLWRT.CFG"), "bbs\r\ndisplay\r\nTest BBS\r\n");
    writeBytes(dir.file("bbs/DAILYLMT.DAT"), "10,1\r\n20,1\r\n30,1\r\n");
    writeBytes(dir.file("bbs/SFMAIN.MNU"), "1,\"Mail\",1,10,1\r\n");
  }
};

const AreaView& areaOf(const MenuPage& page, MenuArea area) {
  for (const AreaView& view : page.areas) {
    if (view.spec->area == area) return view;
  }
  throw std::runtime_error("no such area");
}

// The files of `level` as a Main run over the scratch BBS writes them.
void writeMainFiles(const ScratchBbs& bbs, const std::string& level) {
  const AreaSpec& main = areaSpec(MenuArea::Main);
  const Directory display = bbs.dir.open("display");
  DirectoryListing listing = listDirectory(display).value();
  const std::vector<MenuEntry> entries = {{"Mail", "10", ""}, {"\x84", "1", ""}};
  Result<LevelWrite> written = writeDisplayFiles(
      main, display, listing, level, "Test BBS Main Menu", buildCommandRows(entries, level, main));
  ASSERT_TRUE(written && written->failures.empty());
}

// Stale means other bytes than a run would write now, whatever the files' times; a
// read-only file is the sysop's own and is never stale.
TEST(MenuPageCollect, SameFilesOnceMissingAndStaleFlagged) {
  ScratchBbs bbs;
  writeBytes(bbs.dir.file("bbs/DAILYLMT.DAT"), "10,1\r\n20,1\r\n30,1\r\n40,1\r\n50,1\r\n");
  writeMainFiles(bbs, "10");
  writeMainFiles(bbs, "20");
  // Older than the menu file, but what it gives.
  const auto now = std::filesystem::last_write_time(bbs.dir.file("bbs/SFMAIN.MNU"));
  std::filesystem::last_write_time(bbs.dir.file("display/MAIN20.CLR"), now - std::chrono::hours(1));
  writeBytes(bbs.dir.file("display/MAIN30.CLR"), "other");
  writeBytes(bbs.dir.file("display/main30.bbs"), "other");
  writeBytes(bbs.dir.file("display/MAIN50.CLR"), "hand-made");
  std::filesystem::permissions(bbs.dir.file("display/MAIN50.CLR"),
                               std::filesystem::perms::owner_write |
                                   std::filesystem::perms::group_write |
                                   std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  Result<MenuPage> page = collectMenuPage(ConfigSource{"", bbs.dir.path, ""});
  ASSERT_TRUE(page.ok()) << page.error().reason;
  EXPECT_EQ(page->bbsName, "Test BBS");
  const AreaView& main = areaOf(*page, MenuArea::Main);
  ASSERT_EQ(main.pictures.size(), 3U);
  EXPECT_EQ(main.pictures[0].fileName, "MAIN10.CLR");
  EXPECT_EQ(main.pictures[0].levels, (std::vector<std::string>{"10", "20"}));
  // The program's own check: the files differ, but SFMAIN.MNU did not change after them.
  EXPECT_EQ(main.flags,
            (std::vector<std::string>{"MAIN30.CLR is out of date: run the Main area again.",
                                      "main30.bbs is out of date: run the Main area again.",
                                      "MAIN40.CLR is missing.", "MAIN40.BBS is missing.",
                                      "MAIN50.BBS is missing."}));
  EXPECT_EQ(main.notes, (std::vector<std::string>{
                            "MAIN50.CLR is read-only and differs from what SFMAIN.MNU now gives; "
                            "it is kept as it is."}));
  EXPECT_EQ(main.matrix.seen, (std::vector<std::vector<bool>>{{true, true, true, true, true}}));
  const AreaView& doors = areaOf(*page, MenuArea::Doors);
  EXPECT_FALSE(doors.menuRead);
  EXPECT_EQ(doors.flags.front(), "SFDOOR.MNU is not in the BBS directory");
}

// Writes through the program's own file calls, which name files in code page 437.
void writeAsTheProgram(const std::string& path, std::string_view bytes) {
  Result<Directory> dir = openDirectory(parentDirectory(path));
  ASSERT_TRUE(dir) << dir.error().reason;
  Result<ReplacementFile> file = beginReplacement(*dir, fileNameOf(path), "NEW.TMP");
  ASSERT_TRUE(file) << file.error().reason;
  ASSERT_TRUE(writeToReplacement(*file, bytes));
  ASSERT_TRUE(commitReplacement(*file, /*durable=*/false));
}

TEST(MenuPageCollect, AStaleFileWithACodePage437NameIsNamedAsOnDisk) {
  ScratchBbs bbs;
  // Level "\x81" is a u with two dots in code page 437.
  writeBytes(bbs.dir.file("bbs/DAILYLMT.DAT"), "\x81,1\r\n");
  writeAsTheProgram(joinPath(bbs.dir.file("display"), "MAIN\x81.CLR"), "made before");
  writeAsTheProgram(bbs.dir.file("bbs/SFMAIN.MNU"), "1,\"Mail\",1,10,1\r\n");
  // The menu file changed after the display file was made: it is blamed.
  std::filesystem::last_write_time(
      bbs.dir.file("bbs/SFMAIN.MNU"),
      std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
  Result<MenuPage> page = collectMenuPage(ConfigSource{"", bbs.dir.path, ""});
  ASSERT_TRUE(page.ok()) << page.error().reason;
  const AreaView& main = areaOf(*page, MenuArea::Main);
  ASSERT_EQ(main.pictures.size(), 1U);
  EXPECT_EQ(main.flags, (std::vector<std::string>{"MAIN\x81.CLR is not what SFMAIN.MNU now gives.",
                                                  "MAIN\x81.BBS is missing."}));
}

// The sysop's art of an area: its warnings flagged, its note a note, and the files a run
// writes with it up to date.
TEST(MenuPageCollect, TheAreasArtIsToldAsARunTellsIt) {
  ScratchBbs bbs;
  // UTF-8 text, and a drawing program's record asking for iCE colours (data type 1,
  // file type 1 at 94 and 95, flags at 105).
  std::string record = "SAUCE00" + std::string(121, '\0');
  record[94] = 1;
  record[95] = 1;
  record[105] = 1;
  writeBytes(bbs.dir.file("display/MAINTOP.ANS"), "Owl \xE2\x96\x88\r\n\x1A" + record);
  const AreaSpec& main = areaSpec(MenuArea::Main);
  const Directory display = bbs.dir.open("display");
  DirectoryListing listing = listDirectory(display).value();
  const AreaArtRead art = readAreaArt(main, display, listing);
  ASSERT_TRUE(art.art.header);
  const std::vector<MenuEntry> entries = {{"Mail", "10", ""}, {"\x84", "1", ""}};
  for (const std::string level : {"10", "20", "30"}) {
    Result<LevelWrite> written =
        writeDisplayFiles(main, display, listing, level, "Test BBS Main Menu",
                          buildCommandRows(entries, level, main), art.art);
    ASSERT_TRUE(written && written->failures.empty());
  }
  Result<MenuPage> page = collectMenuPage(ConfigSource{"", bbs.dir.path, ""});
  ASSERT_TRUE(page.ok()) << page.error().reason;
  const AreaView& view = areaOf(*page, MenuArea::Main);
  EXPECT_EQ(view.flags, (std::vector<std::string>{
                            "MAINTOP.ANS line 1 is UTF-8 text, which callers' code page 437 "
                            "terminals show garbled: save it in code page 437."}));
  EXPECT_EQ(view.notes, (std::vector<std::string>{
                            "MAINTOP.ANS asks for iCE colours: callers whose terminals lack them "
                            "see its bright backgrounds blink."}));
}

TEST(MenuPageCollect, AMissingBbsDirectoryFails) {
  ScratchBbs bbs;
  writeBytes(bbs.dir.file("PNLWRT.CFG"), "nowhere\r\ndisplay\r\nTest BBS\r\n");
  Result<MenuPage> page = collectMenuPage(ConfigSource{"", bbs.dir.path, ""});
  ASSERT_FALSE(page.ok());
  EXPECT_EQ(page.error().path, bbs.dir.file("nowhere"));
}

}  // namespace
}  // namespace pw
