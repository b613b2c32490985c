// Start-up on the screen model: its first screen, failure screens and warnings.
#include "app/startup.h"

#include <gtest/gtest.h>

#include "app/area_screen.h"
#include "app/main_menu.h"
#include "app/messages.h"
#include "app/shell_test_support.h"
#include "app/startup.h"
#include "console/exit_status.h"

namespace pw {
namespace {

using namespace pw::testing;
namespace fs = std::filesystem;

TEST(StartupTest, FailureScreens) {
  struct Case {
    const char* name;
    void (*prepare)(const ScratchSite&);
    std::vector<std::string> rows;  // rows 3 onwards
  };
  const Case cases[] = {
      {"no PNLWRT.CFG",
       [](const ScratchSite&) {},
       {"", "", "Your PNLWRT.CFG file is not setup correctly, or was not found.",
        "Make sure PNLWRT.CFG exists in the same directory as this program,",
        "and that it is setup correctly. Read PNLWRT.DOC for details.", "@/PNLWRT.CFG: {not found}",
        ""}},
      {"PNLWRT.CFG is a directory",
       [](const ScratchSite& s) { fs::create_directory(s.root / "PNLWRT.CFG"); },
       {"", "", "Your PNLWRT.CFG file is not setup correctly, or was not found."}},
      {"empty PNLWRT.CFG",
       [](const ScratchSite& s) { s.write(s.root / "PNLWRT.CFG", ""); },
       {"", "The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid.",
        "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.",
        "@/PNLWRT.CFG: line 1 is empty", ""}},
      {"bbs path is a single separator",
       [](const ScratchSite& s) { s.write(s.root / "PNLWRT.CFG", "/\r\n/tmp\r\nX\r\n"); },
       {"", "The path to your DAILYLMT.DAT and SFDOOR.MNU is invalid."}},
      {"no DAILYLMT.DAT",
       [](const ScratchSite& s) { s.writeConfig(); },
       {"", "Your DAILYLMT.DAT file wasn't found in the path you specified.",
        "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.",
        "@/bbs/DAILYLMT.DAT: {not found}", ""}},
      {"DAILYLMT.DAT is a directory",
       [](const ScratchSite& s) {
         s.writeConfig();
         fs::create_directory(s.bbs / "DAILYLMT.DAT");
       },
       {"", "Your DAILYLMT.DAT file wasn't found in the path you specified.",
        "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.",
        "@/bbs/DAILYLMT.DAT: it is a directory"}},
      {"display path missing",
       [](const ScratchSite& s) {
         s.write(s.root / "PNLWRT.CFG",
                 s.bbs.string() + "\r\n" + (s.root / "nope").string() + "\r\nX");
         s.write(s.bbs / "DAILYLMT.DAT", "10\r\r\n");
       },
       {"", "The path to your SF display files is invalid.",
        "Please check your PNLWRT.CFG file. See PNLWRT.DOC for details.", "@/nope: {not found}",
        ""}},
      {"empty BBS name",
       [](const ScratchSite& s) {
         s.writeConfig("");
         s.write(s.bbs / "DAILYLMT.DAT", "10\r\n");
       },
       {"", "Your BBS Name wasn't found in the PNLWRT.CFG file.",
        "Please check your PNLWRT.CFG file. See PNLWRT.DOC for details.",
        "@/PNLWRT.CFG: line 3 is empty", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSite site;
    c.prepare(site);
    Console console;
    EXPECT_EQ(runWithKeys(console, site, {"7"}), kExitFailure);
    expectHeader(console);
    std::vector<std::string> rows = screenRows(console, 2 + static_cast<int>(c.rows.size()));
    expectRows(std::vector<std::string>(rows.begin() + 2, rows.end()), c.rows, site);
    EXPECT_EQ(console.pendingKeys.size(), 1u) << "a failure screen waits for no key";
  }
}

TEST(StartupTest, DisplayFailureComesAfterTheLevelFileIsCleaned) {
  ScratchSite site;
  site.write(site.root / "PNLWRT.CFG", site.bbs.string() + "/\r\n/nonexistent\r\nX\r\n");
  site.write(site.bbs / "DAILYLMT.DAT", "10\r\r\n20\r\n\x1Atail");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {}), kExitFailure);
  EXPECT_EQ(trimmed(rowText(console.screen, 4)), "The path to your SF display files is invalid.");
  EXPECT_EQ(site.read(site.bbs / "DAILYLMT.DAT"), "10\r\n20\r\n");
}

TEST(StartupTest, UnreadableLevelFileIsAFailureScreen) {
  if (const std::string why = RefusedReading::unavailable(); !why.empty()) GTEST_SKIP() << why;
  ScratchSite site;
  site.writeGoodBbs();
  RefusedReading refused(site.bbs / "DAILYLMT.DAT");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"7"}), kExitFailure);
  EXPECT_EQ(trimmed(rowText(console.screen, 4)),
            "Your DAILYLMT.DAT file could not be read: " + RefusedReading::reason());
  // The file is refused or held, not misconfigured: the advice is for that.
  EXPECT_EQ(trimmed(rowText(console.screen, 5)), RefusedReading::advice());
}

TEST(StartupTest, FirstScreenAndWarningWaitForAKey) {
  ScratchSite site;
  site.writeGoodBbs();
  std::string levels;
  for (int i = 1; i <= 103; ++i) levels += std::to_string(i) + "\r\n";
  site.write(site.bbs / "DAILYLMT.DAT", levels);
  Console console;
  ShellState state;
  console.pendingKeys = {};  // the warning's key never comes: start-up ends cleanly
  const StartupReport report = runStartup(console, state, site.root.string());
  EXPECT_EQ(report.outcome, StartupOutcome::kInputEnded);
  EXPECT_EQ(report.warnings, 1);
  EXPECT_EQ(screenRows(console, 9),
            (std::vector<std::string>{
                std::string(kTitleLine), std::string(kNoticeLine), "",
                "Reading PNLWRT.CFG file. - Okay!", "Reading DAILYLMT.DAT file. - Okay!",
                "Only the first 100 security levels are used; 3 more lines were ignored.", "",
                "Press any key to continue.....", ""}));
  EXPECT_EQ(cellAt(console.screen, 1, 1).bg, 0) << "the first screen has no header bar";
  EXPECT_EQ(state.site.levels.levels.size(), kMaxLevels);
}

TEST(StartupTest, ConfigurationLines) {
  struct Case {
    std::string bytes;
    SiteConfig expected;
  };
  const Case cases[] = {
      {"", {"", "", ""}},
      {"a\r\nb\r\nc\r\nd\r\n", {"a", "b", "c"}},
      {"a\nb\nc", {"a", "b", "c"}},
      {" a ,\"q\"\rb\r\n\r\n", {" a ,\"q\"", "b", ""}},
      {"a\r\r\nb\r\nc\r\n", {"a", "", "b"}},
      {"a\r\n\x1A"
       "b\r\nc\r\n",
       {"a", "", ""}},
      // As editors save it: blanks after a path, a UTF-8 mark, UTF-16 with its mark in
      // either byte order (a pair of surrogates for a character past U+FFFF).
      {"C:\\SF \t\r\nD  \r\n My BBS \r\n", {"C:\\SF", "D", " My BBS "}},
      {"\xEF\xBB\xBF"
       "a\r\nb\r\nc\r\n",
       {"a", "b", "c", true}},
      {std::string("\xFF\xFE"
                   "a\0\r\0\n\0b\0\n\0\xE9\0\x3D\xD8\x00\xDE",
                   18),
       {"a", "b", "\xC3\xA9\xF0\x9F\x98\x80", true}},
      {std::string("\xFE\xFF\0a\0\n\0b\0\n\0c\xD8", 13), {"a", "b", "c\xEF\xBF\xBD", true}},
      // A path wholly in double quotes (Explorer's "Copy as path"), blanks after it; a
      // quote that is not at both ends stays, and so do the name's.
      {"\"C:\\SF\\\" \r\n\"D\r\n\"My BBS\"\r\n", {"C:\\SF\\", "\"D", "\"My BBS\""}},
      {"\"\"\r\na\"b\"\r\nc\r\n", {"", "a\"b\"", "c"}},
      // Without a mark, a path that is UTF-8 (Notepad's default) is read as UTF-8, and kept
      // so: the program's paths are UTF-8 on both hosts. A path in code page 437 (not
      // UTF-8: a DOS editor's) becomes UTF-8 on Windows and stays its bytes on POSIX.
      {"C:\\B\xC3\x9C"
       "CHER\r\n\"D:\\Caf\xC3\xA9\"\r\nX\r\n",
       {"C:\\B\xC3\x9C"
        "CHER",
        "D:\\Caf\xC3\xA9", "X"}},
      {"C:\\B\x9A"
       "CHER\r\nb\r\nc\r\n",
#ifdef _WIN32
       {"C:\\B\xC3\x9C"
        "CHER",
        "b", "c"}},
#else
       {"C:\\B\x9A"
        "CHER",
        "b", "c"}},
#endif
      // A folder code page 437 cannot spell, in UTF-16: its UTF-8 on both hosts.
      {std::string("\xFF\xFE"
                   "C\0:\0\\\0\x41\x01\xD3\0D\0\x79\x01\r\0\n\0b\0\n\0c\0",
                   26),
       {"C:\\\xC5\x81\xC3\x93"
        "D\xC5\xB9",
        "b", "c", true}},
  };
  for (const Case& c : cases) {
    SiteConfig got = parseSiteConfig(c.bytes);
    EXPECT_EQ(got.bbsPath, c.expected.bbsPath) << c.bytes;
    EXPECT_EQ(got.displayPath, c.expected.displayPath) << c.bytes;
    EXPECT_EQ(got.bbsName, c.expected.bbsName) << c.bytes;
    EXPECT_EQ(got.unicodeText, c.expected.unicodeText) << c.bytes;
  }
}

TEST(StartupTest, BbsNameInCodePage437) {
  struct Case {
    const char* name;
    std::string text;
    bool unicodeText;
    DisplayName expected;
  };
  const Case cases[] = {
      {"plain ASCII", "My BBS", false, {"My BBS", 0, 0}},
      {"UTF-8", "Caf\xC3\xA9 \xE2\x95\x90", false, {"Caf\x82 \xCD", 0, 0}},
      {"code page 437 that is not UTF-8", "Caf\x82", false, {"Caf\x82", 0, 0}},
      {"a character code page 437 lacks",
       "\xE2\x82\xAC"
       "5",
       false,
       {"?5", 1, 0}},
      {"control bytes", "a\x1B[1m\x07\x7F", false, {"a [1m  ", 0, 3}},
      {"the last control byte", "a\x1F", false, {"a ", 0, 1}},
      {"DEL in a UTF-8 name is a control byte", "\xC3\xA9\x7F", false, {"\x82 ", 0, 1}},
      {"a control glyph is a control byte", "\xE2\x98\xBA!", false, {" !", 0, 1}},
      {"overlong UTF-8 is not UTF-8", "\xC0\xAF\xC3\xA9", false, {"\xC0\xAF\xC3\xA9", 0, 0}},
      {"a surrogate in UTF-8 is not UTF-8", "\xED\xA0\x80", false, {"\xED\xA0\x80", 0, 0}},
      {"cut UTF-8 is not UTF-8", "Caf\xC3", false, {"Caf\xC3", 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DisplayName got = displayBbsName(c.text, c.unicodeText);
    EXPECT_EQ(got.text, c.expected.text);
    EXPECT_EQ(got.unmapped, c.expected.unmapped);
    EXPECT_EQ(got.controls, c.expected.controls);
  }
}

TEST(StartupTest, NameIsCutAndSeparatorsRemoved) {
  ScratchSite site;
  site.writeGoodBbs();
  // Removed first: on Windows the two names are one file.
  fs::remove(site.root / "PNLWRT.CFG");
  site.write(site.root / "pnlwrt.cfg", site.bbs.string() + "/\r\n" + site.display.string() +
                                           "/\r\n" + std::string(51, 'N') + "\r\n");
  Console console;
  ShellState state;
  EXPECT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  EXPECT_EQ(state.site.config.bbsName, std::string(50, 'N'));
  EXPECT_EQ(state.site.config.bbsPath, site.bbs.string());
  EXPECT_EQ(state.site.config.displayPath, site.display.string());
}

TEST(StartupTest, ALevelFileWithoutLevelsIsTold) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "DAILYLMT.DAT", "\r\n,5,5\r\n");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {}), kExitWarned);  // the input ends at the warning
  EXPECT_NE(screenText(console).find(
                "DAILYLMT.DAT holds no security level: no menus can be made from it."),
            std::string::npos);
}

}  // namespace
}  // namespace pw
