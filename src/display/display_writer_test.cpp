// The bytes of the display files and their replacement on disk.
#include "display/display_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "display/test_lines.h"
#include "platform/test_support.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

// One byte, the vertical line of code page 437. The framed lines have it in columns 6 and 71, on
// either side of the 64 columns of text.
constexpr std::string_view kBar = "\xB3";
constexpr std::string_view kShade2 = "\xB1\xB1";
constexpr std::string_view kLeftEdge = " \xB1\xB1\xB1\xB1\xB3";  // plain columns 1 to 6

// What writing one level's files into a directory came to.
struct Written {
  // Set when writeDisplayFiles refuses the level as a whole, and also when the directory cannot be
  // opened. A single file's failure goes into `failures` and leaves this false.
  bool levelUnusable = false;
  std::vector<Warning> failures;
  std::size_t written = 0;
  std::size_t upToDate = 0;
  std::vector<std::string> keptReadOnly;
};

// Writes the level's files into `dir` as a run does: through a listing of `dir`, read
// here unless the caller keeps one across levels.
Written writeInto(const AreaSpec& spec, const std::string& dir, std::string_view level,
                  std::string_view title, const std::vector<DisplayRow>& rows,
                  DirectoryListing* kept = nullptr) {
  // Opened anew on each call, even when the caller keeps a listing across levels: only the listing
  // carries over from one level to the next.
  Result<Directory> opened = openDirectory(dir);
  if (!opened) return Written{true, {}, 0, 0, {}};
  DirectoryListing fresh = listDirectory(*opened).value();
  // No batch is passed, so this is the overload for one level alone. Its files have their names,
  // or have failed, when it returns, and tests can read them straight away.
  Result<LevelWrite> result =
      writeDisplayFiles(spec, *opened, kept != nullptr ? *kept : fresh, level, title, rows);
  if (!result) return Written{true, {}, 0, 0, {}};
  return Written{false, result->failures, result->written, result->upToDate, result->keptReadOnly};
}

// The names as the platform spells them (code page 437 bytes on Windows).
std::set<std::string> namesIn(const std::string& dir) {
  // A directory that cannot be opened gives the same empty set as one without files.
  Result<Directory> opened = openDirectory(dir);
  if (!opened) return {};
  const std::vector<std::string> names = listDirectory(*opened).value().names;
  return std::set<std::string>(names.begin(), names.end());
}

// Each row is 64 bytes wide, the width between the frame bars. Row 0 is a blank, "Row 100" and 56
// blanks. The replacement keeps the width while the number has three digits, so up to 900 rows.
// The rows must differ, because a command area ends its menu at the first repeat.
std::vector<DisplayRow> distinctRows(std::size_t n) {
  std::vector<DisplayRow> rows;
  for (std::size_t i = 0; i < n; ++i) {
    DisplayRow row(64, ' ');
    row.replace(1, 7, "Row " + std::to_string(100 + i));
    rows.push_back(row);
  }
  return rows;
}

// Tests keep the address of this spec in their case tables, so areaSpec has to return a reference
// to something that outlives them.
const AreaSpec& sysop() {
  return areaSpec(MenuArea::Sysop);
}
const AreaSpec& doors() {
  return areaSpec(MenuArea::Doors);
}

// Climbs from src/display/ to the root of the source tree, then down to tests/golden/display.
// Moving this source file to another depth breaks the path, and a relative __FILE__ makes it
// depend on the working directory.
std::string goldenDir() {
  return (fs::path(__FILE__).parent_path().parent_path().parent_path() / "tests" / "golden" /
          "display")
      .string();
}

// The same inputs as tests/golden/display/make_golden.py.
TEST(DisplayWriter, WritesTheGoldenFiles) {
  // The required levels stand out of order, below, at and above the 20 that is rendered, and two
  // entries share level 20. A change to either list calls for new golden files.
  const std::vector<MenuEntry> commands = {{"Users", "10", ""},
                                           {"Setup", "50", ""},
                                           {"Logs", "20", ""},
                                           {"Edit the Message Base Settings Now", "15", ""},
                                           {"Shell", "20", ""},
                                           {"View Callers Log", "5", ""},
                                           {std::string(FILLER_MARK), "1", ""}};
  const std::vector<MenuEntry> doorList = {{"Trade Wars 2002", "10", "A"},
                                           {"Barren Realms Elite", "20", "B"},
                                           {"Legend of the Red Dragon Deluxe", "5", "C"},
                                           {"Global War", "10", "D"},
                                           {"Goodbye and Log Off", "1", "G"},
                                           {"Quit to Main Menu", "1", "Q"}};
  const struct {
    const AreaSpec* spec;
    const char* level;
    std::vector<DisplayRow> rows;
    const char* stem;
  } cases[] = {
      {&sysop(), "20", buildCommandRows(commands, "20", sysop()), "SOP20"},
      {&doors(), "10", buildDoorRows(doorList, "10"), "SFDR10"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    const std::string title = "Night Owl BBS" + std::string(c.spec->titleSuffix);
    const Written result = writeInto(*c.spec, dir.path, c.level, title, c.rows);
    EXPECT_FALSE(result.levelUnusable);
    EXPECT_TRUE(result.failures.empty());
    for (const char* ext : {".CLR", ".BBS"}) {
      const std::string name = std::string(c.stem) + ext;
      SCOPED_TRACE(name);
      const std::string golden = readBytes(goldenDir() + "/" + name);
      // Stops here, because an empty golden file would compare equal to an empty output and hide
      // both faults.
      ASSERT_FALSE(golden.empty()) << "golden file missing in " << goldenDir();
      // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files, control bytes and
      // all, when they differ.
      EXPECT_TRUE(readBytes(dir.file(name)) == golden) << "differs from the golden file";
    }
    // Exactly the two display files: a temporary file left behind would make it three.
    EXPECT_EQ(namesIn(dir.path).size(), 2u);
  }
}

TEST(DisplayWriter, CentresTheTitleWithTheOddSpaceOnTheLeft) {
  // Each row of the table adds up to the 64 columns between the bars. A title of 21 leaves 43
  // blanks, 22 on the left and 21 on the right; a title of 63 leaves one, which goes to the left.
  const struct {
    std::size_t length;
    std::size_t left;
    std::size_t right;
  } cases[] = {{20, 22, 22}, {21, 22, 21}, {23, 21, 20}, {63, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE("title of " + std::to_string(c.length));
    const std::string title(c.length, 'T');
    // With no rows the file gets its full ten blank lines, which puts the title line at index 13.
    const auto plain = linesOf(renderDisplayFile(sysop(), title, {}, false));
    const std::string& line = plain[13];  // lead, ten blank lines, top shade, frame top
    EXPECT_EQ(line, std::string(kLeftEdge) + std::string(c.left, ' ') + title +
                        std::string(c.right, ' ') + std::string(kBar) + "  " +
                        std::string(kShade2));
    // Index 70 is column 71: six columns of left edge and 64 of text come before it.
    EXPECT_EQ(line.substr(70, 1), kBar) << "right bar not in column 71";

    // In the colour form the blanks on both sides take the fill colour and only the title itself
    // the text colour. With a title of 63 no blank follows, yet the fill code is still expected
    // before the frame's.
    const ColourScheme& k = sysop().colours;
    const std::string colour = renderDisplayFile(sysop(), title, {}, true);
    EXPECT_NE(colour.find(std::string(k.titleFill) + std::string(c.left, ' ') +
                          std::string(k.titleText) + title + std::string(k.titleFill) +
                          std::string(c.right, ' ') + std::string(k.frameDark) + std::string(kBar)),
              std::string::npos);
  }
}

TEST(DisplayWriter, TopBlankLinesAndLineCounts) {
  for (const AreaSpec* spec : {&sysop(), &doors()}) {
    for (std::size_t n : {0u, 9u, 10u, 12u}) {
      SCOPED_TRACE(std::string(spec->areaName) + " with " + std::to_string(n) + " rows");
      // Blank lines pad a short menu to ten lines: 9 rows get one, 10 or 12 rows get none.
      const std::size_t blanks = n < 10 ? 10 - n : 0;
      // Rows and blanks together take at least ten lines, and the fixed lines come on top, one
      // more of them in Doors. Nine rows give 18 lines in a command area and 19 in Doors; twelve
      // give 20 and 21.
      const std::size_t lineCount = (spec->isDoorArea ? 9 : 8) + std::max<std::size_t>(n, 10);
      for (bool colour : {true, false}) {
        const auto lines =
            linesOf(renderDisplayFile(*spec, "Night Owl BBS Menu", distinctRows(n), colour));
        EXPECT_EQ(lines.size(), lineCount) << (colour ? "colour" : "plain");
        // Must stop the test when it fails, since the checks below index up to blanks + 1.
        ASSERT_GT(lines.size(), blanks + 1);
        EXPECT_EQ(lines[0], "\x0C\x02\x03");
        for (std::size_t i = 1; i <= blanks; ++i) EXPECT_EQ(lines[i], "") << "line " << i;
        EXPECT_NE(lines[blanks + 1], "") << "one blank line too many";
      }
    }
  }
}

TEST(DisplayWriter, RepeatedRowEndsACommandMenuButNotDoors) {
  const auto abc = distinctRows(3);
  // The repeat is the third row. A command area ends before it and so loses the different fourth
  // row too, while Doors shows all four.
  const std::vector<DisplayRow> rows = {abc[0], abc[1], abc[1], abc[2]};
  const struct {
    const AreaSpec* spec;
    std::vector<DisplayRow> written;
  } cases[] = {{&sysop(), {abc[0], abc[1]}}, {&doors(), rows}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec->areaName);
    const auto lines = linesOf(renderDisplayFile(*c.spec, "Night Owl BBS Menu", rows, false));
    // Six blank lines: the rows left out still count.
    ASSERT_GT(lines.size(), 7u);
    // Four rows were passed, so 10 - 4 = 6 blank lines are expected in both areas, though the
    // command area writes only two rows. Index 7 is then the first line of the frame.
    EXPECT_EQ(lines[6], "");
    EXPECT_NE(lines[7], "");
    std::vector<DisplayRow> written;
    for (const std::string& line : lines) {
      // Picks out the menu rows: 6 columns of edge, 64 of text, the bar, two blanks and two shades
      // make 75. The size is tested first because substr throws when it starts past the end of a
      // short line.
      if (line.size() == 75 && line.substr(0, 6) == kLeftEdge && line.substr(6, 4) == " Row") {
        written.push_back(line.substr(6, 64));
      }
    }
    EXPECT_EQ(written, c.written);
    // The colour file holds the same rows.
    const std::string colour = renderDisplayFile(*c.spec, "Night Owl BBS Menu", rows, true);
    // Looks for the last row's 64 bytes in one piece, so in Doors no colour code may stand inside
    // a row.
    EXPECT_EQ(colour.find(abc[2]) != std::string::npos, c.spec->isDoorArea);
    EXPECT_EQ(linesOf(colour).size(), lines.size());
  }
}

TEST(DisplayWriter, ReplacesALongerFileByExactlyTheNewBytes) {
  ScratchDir dir;
  // Far longer than the new content, so old bytes left behind the new ones would break the exact
  // comparisons below.
  writeBytes(dir.file("SOP10.CLR"), std::string(20000, 'x'));
  writeBytes(dir.file("SOP10.BBS"), std::string(20000, 'y'));
  // Mode 0640, which a new file made under the common umask of 022 would not get. Finding it
  // afterwards shows that it was carried over from the old file.
  fs::permissions(dir.file("SOP10.BBS"),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto rows = distinctRows(2);
  const auto result = writeInto(sysop(), dir.path, "10", "Night Owl BBS Sysop Menu", rows);
  EXPECT_TRUE(result.failures.empty());
  const std::string plain = readBytes(dir.file("SOP10.BBS"));
  EXPECT_TRUE(plain == renderDisplayFile(sysop(), "Night Owl BBS Sysop Menu", rows, false));
  EXPECT_TRUE(readBytes(dir.file("SOP10.CLR")) ==
              renderDisplayFile(sysop(), "Night Owl BBS Sysop Menu", rows, true));
  // The last line has its own line end, and no 0x1A, the DOS end-of-file byte, stands in the file.
  EXPECT_EQ(plain.substr(plain.size() - 2), "\r\n");
  EXPECT_EQ(plain.find('\x1A'), std::string::npos);
#ifndef _WIN32  // Windows has no permission bits
  EXPECT_EQ(fs::status(dir.file("SOP10.BBS")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "permission bits not kept";
#endif
  EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"SOP10.BBS", "SOP10.CLR"}));
}

// A file that already holds the new bytes is left alone, time and all; any other
// content, however close, is replaced; a read-only file is kept whatever it holds.
TEST(DisplayWriter, LeavesUpToDateAndReadOnlyFilesAsTheyAre) {
  const std::string title = "Night Owl BBS Sysop Menu";
  const auto rows = distinctRows(3);
  const std::string right = renderDisplayFile(sysop(), title, rows, true);
  std::string oneByteOff = right;
  // Flips one bit in the middle and keeps the size, so only reading the content can tell this file
  // from the right one.
  oneByteOff[right.size() / 2] ^= 1;
  struct Case {
    const char* name;
    std::optional<std::string> old;  // nullopt: no file
    bool readOnly;
    DisplayFileState state;
  };
  // The content decides before the read-only mark: a read-only file with the right bytes is up to
  // date, and kReadOnly is for one that differs. A read-only case needs old content, because the
  // check at the end dereferences `old` for it.
  const std::vector<Case> cases = {
      {"the same bytes", right, false, DisplayFileState::kUpToDate},
      {"one byte differs", oneByteOff, false, DisplayFileState::kOutOfDate},
      {"one byte more", right + "\x1A", false, DisplayFileState::kOutOfDate},
      {"one byte less", right.substr(0, right.size() - 1), false, DisplayFileState::kOutOfDate},
      {"empty", "", false, DisplayFileState::kOutOfDate},
      {"missing", std::nullopt, false, DisplayFileState::kMissing},
      {"read-only, other bytes", "hand-made", true, DisplayFileState::kReadOnly},
      {"read-only, the same bytes", right, true, DisplayFileState::kUpToDate},
      {"read-only, one byte less", right.substr(0, right.size() - 1), true,
       DisplayFileState::kReadOnly},
  };
  // Whole seconds, which every host's file times hold exactly.
  const auto longAgo = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now() -
                                                                std::chrono::hours(48));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    // The plain file is always up to date, so only the colour file's case counts.
    writeBytes(dir.file("SOP10.BBS"), renderDisplayFile(sysop(), title, rows, false));
    // Two days old, so a file written during the test shows by its time, even if its bytes came
    // out the same.
    fs::last_write_time(dir.file("SOP10.BBS"), longAgo);
    if (c.old) {
      writeBytes(dir.file("SOP10.CLR"), *c.old);
      fs::last_write_time(dir.file("SOP10.CLR"), longAgo);
      if (c.readOnly) {
        // Takes the write bit from owner, group and others alike, so that the mode leaves nobody
        // allowed to write.
        fs::permissions(dir.file("SOP10.CLR"),
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
      }
    }
    const Directory opened = dir.open();
    const DirectoryListing listing = listDirectory(opened).value();
    // The check has to run before writeInto, which would turn the out-of-date and missing cases
    // into up-to-date ones.
    Result<LevelFilesCheck> check = checkDisplayFiles(sysop(), opened, listing, "10", title, rows);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->colour.state, c.state);
    EXPECT_EQ(check->colour.path, dir.file("SOP10.CLR"));
    EXPECT_TRUE(check->colour.bytes == right);
    EXPECT_EQ(check->plain.state, DisplayFileState::kUpToDate);

    const auto result = writeInto(sysop(), dir.path, "10", title, rows);
    EXPECT_TRUE(result.failures.empty());
    const bool kept = isCurrent(c.state);
    EXPECT_EQ(result.written, kept ? 0u : 1u);
    const bool keptAsReadOnly = c.state == DisplayFileState::kReadOnly;
    // The plain file always counts as one; the colour file adds the second only when its bytes are
    // already right. One kept as read-only is named in `keptReadOnly` instead.
    EXPECT_EQ(result.upToDate, c.state == DisplayFileState::kUpToDate ? 2u : 1u);
    EXPECT_EQ(result.keptReadOnly, keptAsReadOnly ? std::vector<std::string>{dir.file("SOP10.CLR")}
                                                  : std::vector<std::string>{});
    EXPECT_TRUE(readBytes(dir.file("SOP10.CLR")) == (c.readOnly ? *c.old : right));
    // The old time survives exactly when the file was kept. A replaced or newly made file has a
    // recent one.
    EXPECT_EQ(fs::last_write_time(dir.file("SOP10.CLR")) == longAgo, kept);
    EXPECT_EQ(fs::last_write_time(dir.file("SOP10.BBS")), longAgo);
    EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"SOP10.BBS", "SOP10.CLR"}));
  }
}

TEST(DisplayWriter, ReplacesTheFileThatMatchesIgnoringCase) {
  ScratchDir dir;
  writeBytes(dir.file("sop10.clr"), "old colour");
  writeBytes(dir.file("Sop10.Bbs"), "old plain");
  const auto result = writeInto(sysop(), dir.path, "10", "Night Owl BBS Sysop Menu", {});
  EXPECT_TRUE(result.failures.empty());
  // The names on disk keep their old spelling. On a file system that tells case apart, a writer
  // that used its own spelling would leave four files here.
  EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"Sop10.Bbs", "sop10.clr"}));
  EXPECT_TRUE(readBytes(dir.file("Sop10.Bbs")) ==
              renderDisplayFile(sysop(), "Night Owl BBS Sysop Menu", {}, false));
}

// A run lists the display directory once; the files it makes count as listed, so a later
// level that differs only in case replaces them instead of standing beside them.
TEST(DisplayWriter, LevelsDifferingInCaseShareTheirFilesInOneRun) {
  ScratchDir dir;
  writeBytes(dir.file("sopx.clr"), "old");
  // Read once, before the first level, and handed to every call, so level "A" can know of the
  // files of "a" only if the writer added them.
  DirectoryListing listing = listDirectory(dir.open()).value();
  for (const char* level : {"a", "A", "X"}) {
    SCOPED_TRACE(level);
    const auto result =
        writeInto(sysop(), dir.path, level, "Night Owl BBS Sysop Menu", {}, &listing);
    EXPECT_TRUE(result.failures.empty());
  }
  // "a" makes both SOPa files and "A" settles on them. Its bytes are the same, since the level is
  // no part of the content, so what counts is that no SOPA name appears. "X" takes over sopx.clr
  // and makes only its .BBS.
  EXPECT_EQ(namesIn(dir.path),
            (std::set<std::string>{"SOPa.BBS", "SOPa.CLR", "SOPX.BBS", "sopx.clr"}));
  // Compares the order too: the writer has to add a name where a fresh listing would show it.
  EXPECT_EQ(listing.names, listDirectory(dir.open()).value().names);
}

// A run's new files wait, unnamed, for the area's one sync: until the batch is placed
// the old files stand as they were and nothing else is in the directory; afterwards
// every file holds its new bytes, a later level differing only in case having taken an
// earlier one's files. A batch given up leaves the old files and nothing else.
TEST(DisplayWriter, AnAreaBatchTakesItsNamesOnlyWhenPlaced) {
  const std::string title = "Night Owl BBS Sysop Menu";
  for (const bool placed : {true, false}) {
    SCOPED_TRACE(placed ? "placed" : "given up");
    ScratchDir dir;
    // Where the system has no unnamed files each file is synced and named at once.
    const Directory held = dir.open();
    // Begun only to learn whether new files can wait without a name here; the counts expected
    // below depend on it.
    Result<ReplacementFile> probe = beginReplacement(held, "PROBE", "PROBE.TMP");
    ASSERT_TRUE(probe);
    const bool unnamed = waitsUnnamed(*probe);
    // Overwrites the replacement held in `probe` and so gives it up, before the directory is
    // listed for `before`.
    probe = Error{};
    writeBytes(dir.file("SOP10.CLR"), "old colour");
    writeBytes(dir.file("SOP10.BBS"), "old plain");
    const std::set<std::string> before = namesIn(dir.path);
    DirectoryListing listing = listDirectory(held).value();
    {
      // Lives only in this inner block. When it is not placed, its end gives up the waiting files,
      // and the checks after the block rely on that.
      DisplayBatch batch;
      for (const char* level : {"10", "b", "B"}) {
        // Gives "B" other content than "b", so the final bytes show which of the two levels the
        // shared files hold.
        const std::size_t rowCount = std::string_view(level) == "B" ? 3 : 2;
        Result<LevelWrite> levelWrite =
            writeDisplayFiles(sysop(), held, listing, level, title, distinctRows(rowCount), batch);
        ASSERT_TRUE(levelWrite);
        EXPECT_TRUE(levelWrite->failures.empty());
        EXPECT_EQ(levelWrite->waiting, unnamed ? 2u : 0u);
        EXPECT_EQ(levelWrite->written, unnamed ? 0u : 2u);
      }
      if (unnamed) {
        EXPECT_EQ(namesIn(dir.path), before);
        EXPECT_EQ(readBytes(dir.file("SOP10.CLR")), "old colour");
      }
      if (placed) {
        const LevelWrite done = placeDisplayFiles(held, batch);
        EXPECT_TRUE(done.failures.empty());
        EXPECT_FALSE(done.notDurable);
        // Six files were waiting, but those of "B" take the place of those of "b", which leaves
        // two for SOP10 and two for SOPb. Where files cannot wait, each level has already counted
        // its own and nothing is left to write.
        EXPECT_EQ(done.written, unnamed ? 4u : 0u);
        EXPECT_TRUE(batch.files.empty());
      }
    }
    if (!placed) {
      // Ends the whole test, not just this round. The placed round comes first in the loop, so it
      // has been checked by then.
      if (!unnamed) GTEST_SKIP() << "no unnamed files here: nothing waits to be given up";
      EXPECT_EQ(namesIn(dir.path), before);
      EXPECT_EQ(readBytes(dir.file("SOP10.BBS")), "old plain");
      continue;
    }
    EXPECT_EQ(namesIn(dir.path),
              (std::set<std::string>{"SOP10.BBS", "SOP10.CLR", "SOPb.BBS", "SOPb.CLR"}));
    EXPECT_TRUE(readBytes(dir.file("SOP10.CLR")) ==
                renderDisplayFile(sysop(), title, distinctRows(2), true));
    EXPECT_TRUE(readBytes(dir.file("SOPb.BBS")) ==
                renderDisplayFile(sysop(), title, distinctRows(3), false));
  }
}

// The longest names a file system takes still get a temporary file of their own.
// Up to the file systems' 255 bytes of a name; over old files the temporary name is
// used too, which must stay as short.
TEST(DisplayWriter, LongestLevelTextsAreWritten) {
  // With the three bytes of SOP and the four of the extension the names are 247, 251 and 255 bytes
  // long, the last being the limit itself.
  for (std::size_t length : {240u, 244u, 248u}) {
    for (bool overOldFiles : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (overOldFiles ? " over old files" : " new"));
      ScratchDir dir;
      const std::string level(length, '1');
      const std::set<std::string> names = {"SOP" + level + ".BBS", "SOP" + level + ".CLR"};
      if (overOldFiles) {
        for (const std::string& name : names) writeBytes(dir.file(name), "old");
      }
      const auto result = writeInto(sysop(), dir.path, level, "Night Owl BBS Sysop Menu", {});
      EXPECT_TRUE(result.failures.empty());
      EXPECT_EQ(namesIn(dir.path), names);
      for (const std::string& name : names) EXPECT_NE(readBytes(dir.file(name)), "old") << name;
    }
  }
}

// A level whose file names would be longer than a file system takes is refused as a
// level, before any file is tried, like one that holds a separator.
TEST(DisplayWriter, LevelTextsTooLongForAFileName) {
  const std::string longest(kMaxFileNameBytes - 7, '9');  // SOP + level + .CLR: 255 bytes
  for (const std::string& level : {longest, longest + "9"}) {
    SCOPED_TRACE(level.size());
    ScratchDir scratch;
    const auto result = writeInto(sysop(), scratch.path, level, "Night Owl BBS Sysop Menu", {});
    const bool fits = level == longest;
    // The extra digit makes 256 bytes. The level is then refused as a whole, so no failure is
    // listed for a single file and the directory stays empty.
    EXPECT_EQ(result.levelUnusable, !fits);
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(namesIn(scratch.path).size(), fits ? 2u : 0u);
  }
}

TEST(DisplayWriter, LevelTextsAsFileNames) {
  // Blanks, dots, signs and bytes above 0x7F are accepted; ".." is harmless behind the prefix, as
  // the name stays one path component. Both kinds of slash and the control bytes, 0x7F among them,
  // are refused. The level with a NUL is built with its length, since a plain literal would end at
  // that byte.
  const struct {
    std::string level;
    std::string stem;  // empty: the level cannot be a file name
  } cases[] = {
      {"10", "SOP10"},
      {"", ""},
      {" 10", "SOP 10"},
      {"10 ", "SOP10 "},
      {"..", "SOP.."},
      {"-5.5", "SOP-5.5"},
      {"+1E1", "SOP+1E1"},
      {"\xE9\xFF", "SOP\xE9\xFF"},
      {"a/b", ""},
      {"/../../x", ""},
      {"..\\x", ""},
      {"\\", ""},
      {std::string("1\0", 2), ""},
      {"1\x01", ""},
      {"\t10", ""},
      {"10\r", ""},
      {"1\x7F", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("level \"" + c.level + "\"");
    ScratchDir scratch;
    // One step below the scratch directory, so that a file written outside `display` by a level
    // with ".." could show up in the scratch directory, which is checked as well.
    const std::string display = scratch.file("display");
    fs::create_directory(display);
    const auto result = writeInto(sysop(), display, c.level, "Night Owl BBS Sysop Menu", {});
    EXPECT_TRUE(result.failures.empty());
    EXPECT_EQ(isUsableLevelName(c.level), !c.stem.empty());
    EXPECT_EQ(result.levelUnusable, c.stem.empty());
    if (c.stem.empty()) {
      EXPECT_TRUE(namesIn(display).empty());
      EXPECT_EQ(namesIn(scratch.path), std::set<std::string>{"display"});
    } else {
      EXPECT_EQ(namesIn(display), (std::set<std::string>{c.stem + ".BBS", c.stem + ".CLR"}));
    }
  }
}

// The directory the run opened was removed meanwhile: nothing can be written, and
// nothing is written elsewhere, though a new directory stands under its name.
TEST(DisplayWriter, ReportsADisplayDirectoryThatHasGone) {
  ScratchDir dir;
  const std::string gone = dir.file("gone");
  fs::create_directory(gone);
  const Directory held = dir.open("gone");
  std::error_code refused;
  // The error code overload does not throw, so a refusal can be tested as a result on Windows.
  // Elsewhere an empty directory can be removed while it is held open.
  fs::remove(gone, refused);
#ifdef _WIN32
  // Windows refuses to remove a directory the program holds.
  EXPECT_TRUE(refused);
  return;
#endif
  DirectoryListing listing = listDirectory(held).value();
  // Has the same path as the removed directory but is another one. A writer that went by path
  // instead of the held directory would put its files here.
  fs::create_directory(gone);
  Result<LevelWrite> written =
      writeDisplayFiles(sysop(), held, listing, "10", "Night Owl BBS Sysop Menu", {});
  // The call as a whole succeeds, since the level is usable; each file reports its own failure,
  // the .CLR first.
  ASSERT_TRUE(written);
  const std::vector<Warning>& failures = written->failures;
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures[0].path, joinPath(gone, "SOP10.CLR"));
  EXPECT_EQ(failures[1].path, joinPath(gone, "SOP10.BBS"));
  for (const Warning& e : failures) EXPECT_FALSE(e.reason.empty()) << e.path;
  EXPECT_TRUE(namesIn(gone).empty());
}

TEST(DisplayWriter, AFailedColourFileDoesNotStopThePlainFile) {
  ScratchDir dir;
  // A directory in the place of the colour file cannot be replaced by a file, so this one write
  // fails whatever rights the test runs with.
  fs::create_directory(dir.file("SOP10.CLR"));
  const auto result = writeInto(sysop(), dir.path, "10", "Night Owl BBS Sysop Menu", {});
  ASSERT_EQ(result.failures.size(), 1u);
  EXPECT_EQ(result.failures[0].path, dir.file("SOP10.CLR"));
  EXPECT_TRUE(fs::is_directory(dir.file("SOP10.CLR")));
  EXPECT_TRUE(readBytes(dir.file("SOP10.BBS")) ==
              renderDisplayFile(sysop(), "Night Owl BBS Sysop Menu", {}, false));
  EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"SOP10.BBS", "SOP10.CLR"}));
}

// Old files stay whole and no temporary file is left when the writes fail.
void expectOldFilesKept(const ScratchDir& dir, const Written& result) {
  // One failure for each file: the .BBS is still tried after the .CLR has failed.
  EXPECT_EQ(result.failures.size(), 2u);
  EXPECT_EQ(readBytes(dir.file("SOP10.CLR")), "old colour");
  EXPECT_EQ(readBytes(dir.file("SOP10.BBS")), "old plain");
  EXPECT_EQ(namesIn(dir.path), (std::set<std::string>{"SOP10.BBS", "SOP10.CLR"}));
}

TEST(DisplayWriter, AWriteCutShortLeavesTheOldFileWhole) {
  if (!FileSizeLimit::available()) GTEST_SKIP() << "no file size limit on this system";
  ScratchDir dir;
  writeBytes(dir.file("SOP10.CLR"), "old colour");
  writeBytes(dir.file("SOP10.BBS"), "old plain");
  // A file size limit makes the write fail part way, even for root.
  Written result;
  {
    // Even without rows both files are longer than 200 bytes, so each write is cut off. The inner
    // block lifts the limit before the checks, so it cannot affect what the test writes
    // afterwards.
    FileSizeLimit limit(200);
    result = writeInto(sysop(), dir.path, "10", "Night Owl BBS Sysop Menu", {});
  }
  expectOldFilesKept(dir, result);
}

TEST(DisplayWriter, AReadOnlyDirectoryLeavesTheOldFileWhole) {
  // Permission bits do not hold root back, so the writes would succeed and the test would fail.
  if (runningAsRoot()) GTEST_SKIP() << "root writes into a read-only directory";
  ScratchDir dir;
  writeBytes(dir.file("SOP10.CLR"), "old colour");
  writeBytes(dir.file("SOP10.BBS"), "old plain");
  // Without write permission on the directory no file can be made or renamed in it, although the
  // old files themselves stay writable.
  fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::remove);
  const auto result = writeInto(sysop(), dir.path, "10", "Night Owl BBS Sysop Menu", {});
  // Given back before the checks, so that the scratch directory can be emptied even when one of
  // them fails.
  fs::permissions(dir.path, fs::perms::owner_write, fs::perm_options::add);
  expectOldFilesKept(dir, result);
}

}  // namespace
}  // namespace pw
