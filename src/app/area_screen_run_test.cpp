// A generation run on the screen model: its screen, its counts, its warnings.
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

TEST(GenerationRunTest, SysopRunScreenRowByRow) {
  ScratchSite site;
  site.writeGoodBbs(12);
  Console console;
  ShellState state;
  console.pendingKeys = {"5", "y"};
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  EXPECT_EQ(runMainMenu(console, state, 0), kExitOk);  // ends at the closing key
  expectHeader(console);
  EXPECT_EQ(screenRows(console, 14),
            (std::vector<std::string>{std::string(kTitleLine), std::string(kNoticeLine), "",
                                      "Reading SFSYSOP.MNU file. - Okay!",
                                      "Total Security Levels:  3", "Total Sysop Menu Commands:  12",
                                      "Now making Sysop Menu for security level: 10",
                                      "Now making Sysop Menu for security level: 20",
                                      "Now making Sysop Menu for security level: 100", "",
                                      "Wrote 6 display files for 3 security levels.",
                                      "Press any key to continue.....", "", ""}));
  EXPECT_EQ(rowText(console.screen, 5).substr(0, 26), "Total Security Levels:  3 ");
  for (const char* name :
       {"SOP10.CLR", "SOP10.BBS", "SOP20.CLR", "SOP20.BBS", "SOP100.CLR", "SOP100.BBS"})
    EXPECT_TRUE(fs::exists(site.display / name)) << name;
}

TEST(GenerationRunTest, ClosingKeyReturnsToTheMenu) {
  ScratchSite site;
  site.writeGoodBbs(2);
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"5", "y", kF1, "7"}), kExitOk);
  // Exit cleared the screen after the menu came back.
  EXPECT_EQ(trimmed(rowText(console.screen, 1)), "");
}

TEST(GenerationRunTest, MissingOrUnreadableMenuFile) {
  ScratchSite site;
  site.writeGoodBbs();
  fs::create_directory(site.bbs / "SFFILE.MNU");
  struct Case {
    Key digit;
    std::string message;
    std::string tried;  // as for expectRows
  };
  const Case cases[] = {
      {"3", "Your SFMSG.MNU file wasn't found in the path you specified.",
       "@/bbs/SFMSG.MNU: {not found}"},
      {"4", "Your SFFILE.MNU file wasn't found in the path you specified.",
       "@/bbs/SFFILE.MNU: it is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Console console;
    EXPECT_EQ(runWithKeys(console, site, {c.digit, "y", "7"}), kExitFailure);
    expectRows(screenRows(console, 7),
               {std::string(kTitleLine), std::string(kNoticeLine), "", "", c.message,
                "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.", c.tried},
               site);
  }
}

TEST(GenerationRunTest, UnreadableMenuFileIsAFailureScreen) {
  if (const std::string why = RefusedReading::unavailable(); !why.empty()) GTEST_SKIP() << why;
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "SFMAIN.MNU", "a,b,c,1,e\r\n");
  RefusedReading refused(site.bbs / "SFMAIN.MNU");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"2", "y", "7"}), kExitFailure);
  EXPECT_EQ(trimmed(rowText(console.screen, 5)),
            "Your SFMAIN.MNU file could not be read: " + RefusedReading::reason());
  EXPECT_EQ(trimmed(rowText(console.screen, 6)), RefusedReading::advice());
  // Only the lock file the run took before reading.
  for (const auto& entry : fs::directory_iterator(site.display)) {
    EXPECT_EQ(entry.path().filename(), "PNLWRT.LCK");
  }
}

// A display file that cannot be written is told, counted apart from those written and
// from the warnings, and the others are written all the same.
TEST(GenerationRunTest, AFileThatCannotBeWrittenIsCountedApart) {
  ScratchSite site;
  site.writeGoodBbs();
  fs::create_directory(site.display / "SOP20.BBS");
  Console console;
  ShellState state;
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  console.pendingKeys = {" "};
  const RunReport run = runGeneration(console, state, *findAreaByDigit('5'));
  EXPECT_EQ(run.outcome, RunOutcome::kBackToMenu);
  EXPECT_EQ(run.filesWritten, 5u);
  EXPECT_EQ(run.filesNotWritten, 1u);
  EXPECT_EQ(run.warnings, 0);
  const std::string text = screenText(console);
  EXPECT_NE(text.find("Could not write SOP20.BBS: "), std::string::npos) << text;
  EXPECT_NE(text.find("Wrote 5 display files for 3 security levels; 1 could not be written."),
            std::string::npos)
      << text;
  EXPECT_TRUE(fs::is_directory(site.display / "SOP20.BBS"));
  EXPECT_TRUE(fs::exists(site.display / "SOP20.CLR"));
}

// Level texts that name no file, or files a BBS under DOS cannot open by the names it
// asks for: each is told once, naming the level, the file and why.
TEST(GenerationRunTest, LevelsThatNameNoFileADosBbsCanOpen) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "DAILYLMT.DAT",
             "10,1\r\n20e1,3\r\n20E1,4\r\n0000000000000000030,5\r\n1+1,6\r\n");
  Console console;
  // "1+1" is read as 1, which start-up tells before the menu, waiting for a key.
  EXPECT_EQ(runWithKeys(console, site, {" ", "5", "y"}), kExitWarned);
  const std::string text = screenText(console);
  for (const char* expected : {
           "Security levels \"20e1\" and \"20E1\" both write SOP20E1.CLR and .BBS to a BBS under "
           "DOS, which ignores case: the menus of \"20E1\" took the place of the others.",
           "Security level \"0000000000000000030\" writes SOP0000000000000000030.CLR, which a BBS "
           "under DOS cannot open: DOS looks for it as SOP00000.CLR.",
           "Security level \"1+1\" writes SOP1+1.CLR, which a BBS under DOS cannot open: DOS "
           "refuses \"+\" in a name.",
       }) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // One warning for each such level, the first of the two that collide untold.
  EXPECT_EQ(text.find("\"20e1\" writes"), std::string::npos);
}

// A run again over files that are right counts them apart from those written; a
// read-only file that differs is kept, said so on a line of its own and counted on its
// own, without a warning.
TEST(GenerationRunTest, FilesAlreadyUpToDateAreCountedApart) {
  ScratchSite site;
  site.writeGoodBbs();
  Console console;
  ShellState state;
  ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
  const AreaSpec& sysop = *findAreaByDigit('5');
  console.pendingKeys = {" "};
  ASSERT_EQ(runGeneration(console, state, sysop).filesWritten, 6u);

  struct Case {
    const char* name;
    void (*change)(const fs::path& display);
    std::size_t written, upToDate, kept, notWritten;
    int warnings;
    std::string summary;
    std::string keptLine;  // empty: none shown
  };
  const Case cases[] = {
      {"nothing changed", [](const fs::path&) {}, 0, 6, 0, 0, 0,
       "Wrote 0 display files for 3 security levels; 6 were already up to date.", ""},
      {"one gone, one read-only, one a directory",
       [](const fs::path& display) {
         fs::remove(display / "SOP10.CLR");
         std::ofstream(display / "SOP100.BBS", std::ios::binary) << "hand-made";
         fs::permissions(display / "SOP100.BBS",
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
         fs::remove(display / "SOP20.BBS");
         fs::create_directory(display / "SOP20.BBS");
       },
       1, 3, 1, 1, 0,
       "Wrote 1 display file for 3 security levels; 3 were already up to date; 1 read-only "
       "file was kept as it is; 1 could not be written.",
       "SOP100.BBS is read-only and differs from what SFSYSOP.MNU now gives; it is kept as it "
       "is."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change(site.display);
    console.pendingKeys = {" "};
    const RunReport run = runGeneration(console, state, sysop);
    EXPECT_EQ(run.outcome, RunOutcome::kBackToMenu);
    EXPECT_EQ(run.filesWritten, c.written);
    EXPECT_EQ(run.filesUpToDate, c.upToDate);
    EXPECT_EQ(run.filesKept, c.kept);
    EXPECT_EQ(run.filesNotWritten, c.notWritten);
    EXPECT_EQ(run.warnings, c.warnings);
    const std::string text = screenText(console);
    EXPECT_NE(text.find(c.summary), std::string::npos) << text;
    if (!c.keptLine.empty()) {
      EXPECT_NE(text.find(c.keptLine), std::string::npos) << text;
    }
    EXPECT_EQ(text.find("it is kept as it is") != std::string::npos, !c.keptLine.empty()) << text;
  }
  EXPECT_EQ(readBytes((site.display / "SOP100.BBS").string()), "hand-made");
}

// The totals count the records of the menu file: not the blank filler, not the two
// fixed door entries, and nothing for an empty file.
TEST(GenerationRunTest, TotalsCountTheRecordsOfTheFile) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "SFSYSOP.MNU", "");
  site.write(site.bbs / "SFDOOR.MNU", "Chess,L=10\r\nGo,L=20\r\nTrade Wars,L=30\r\n");
  Console sysop;
  runWithKeys(sysop, site, {"5", "y"});
  EXPECT_NE(screenText(sysop).find("Total Sysop Menu Commands:  0 "), std::string::npos)
      << screenText(sysop);
  Console doors;
  runWithKeys(doors, site, {"1", "y"});
  EXPECT_NE(screenText(doors).find("Total Doors:  3 "), std::string::npos) << screenText(doors);
}

// The Doors run's own cleaning of SFDOOR.MNU warns like every other step: its warning
// alone makes the status 2.
TEST(GenerationRunTest, TheDoorsCleaningsWarningCounts) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "SFDOOR.MNU", "Chess,L=10\r\n\x1Ax");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"1", "y"}), kExitWarned);
  EXPECT_NE(screenText(console).find("SFDOOR.MNU went on for 1 byte after its end-of-file mark"),
            std::string::npos)
      << screenText(console);
}

TEST(GenerationRunTest, WarningsOfARun) {
  ScratchSite site;
  site.writeGoodBbs(601);
  site.write(site.bbs / "DAILYLMT.DAT", "10\r\nbad/name\r\n");
  Console console;
  // "bad/name" holds no number, which start-up tells before the menu, waiting for a key.
  runWithKeys(console, site, {" ", "5", "y"});
  // Long warnings go on two rows, broken between words: read the rows as one text.
  std::string text = screenText(console);
  for (const char* expected :
       {"Total Sysop Menu Commands:  601 ",
        "Only the first 599 commands of SFSYSOP.MNU are used; 2 more records were ignored.",
        "Now making Sysop Menu for security level: bad/name",
        "Security level \"bad/name\" cannot be used in a file name; it has no menus."})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  EXPECT_TRUE(fs::exists(site.display / "SOP10.BBS"));

  std::string doors;
  for (int i = 1; i <= 26; ++i) doors += "Door " + std::to_string(i) + ",LEVEL=1\r\n";
  site.write(site.bbs / "SFDOOR.MNU", doors);
  Console doorConsole;
  runWithKeys(doorConsole, site, {" ", "1", "y"});
  text = screenText(doorConsole);
  EXPECT_NE(text.find("Total Doors:  26 "), std::string::npos);
  EXPECT_NE(text.find("Only the first 24 doors of SFDOOR.MNU are used; 2 more records were "
                      "ignored."),
            std::string::npos);
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

using namespace pw::testing;

// The run's closing line in each of its forms: one file or many, one level or many, a
// level listed twice made once, and no levels at all.
TEST(GenerationRunTest, ClosingLineForms) {
  struct Case {
    const char* name;
    std::string levels;  // DAILYLMT.DAT
    bool madeBefore;     // a run before, then SOP10.CLR removed
    std::vector<std::string> told;
    std::size_t progressLines;
  };
  const Case cases[] = {
      {"one file written of many",
       "10\r\n20\r\n100\r\n",
       true,
       {"Wrote 1 display file for 3 security levels; 5 were already up to date."},
       3},
      {"one level, one up to date",
       "10\r\n",
       true,
       {"Total Security Levels:  1 ",
        "Wrote 1 display file for 1 security level; 1 was already up to date."},
       1},
      {"a level listed twice",
       "10\r\n10,5\r\n",
       false,
       {"Total Security Levels:  1 ", "Wrote 2 display files for 1 security level."},
       1},
      {"no levels",
       "",
       false,
       {"Total Security Levels:  0 ", "Wrote 0 display files for 0 security levels."},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSite site;
    site.writeGoodBbs();
    site.write(site.bbs / "DAILYLMT.DAT", c.levels);
    Console console;
    ShellState state;
    state.unattended = true;
    ASSERT_EQ(runStartup(console, state, site.root.string()).outcome, StartupOutcome::kMenu);
    const AreaSpec& sysop = areaSpec(MenuArea::Sysop);
    if (c.madeBefore) {
      runGeneration(console, state, sysop);
      std::filesystem::remove(site.display / "SOP10.CLR");
    }
    runGeneration(console, state, sysop);
    const std::string text = screenText(console);
    for (const std::string& told : c.told) {
      EXPECT_NE(text.find(told), std::string::npos) << told << "\n" << text;
    }
    std::size_t progress = 0;
    for (std::size_t at = text.find("Now making"); at != std::string::npos;
         at = text.find("Now making", at + 1)) {
      ++progress;
    }
    EXPECT_EQ(progress, c.progressLines) << text;
    EXPECT_EQ(text.find("both write"), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace pw

namespace pw {
namespace {

using namespace pw::testing;

// A run tells the records the BBS reads otherwise before it makes the levels, and its
// notes after every warning, each once for the area, whatever the number of levels.
TEST(GenerationRunTest, RecordWarningsBeforeTheLevelsNotesOnceAtTheEnd) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "SFSYSOP.MNU",
             "X,(M)ail,Y,10,Z\r\nX,(M)ore,Y,10,Z\r\nX,(S)ysop Functions,Y,2S5,Z\r\n"
             "X,(E)dit the users and their settings,Y,10,Z\r\n");
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"5", "y"}), kExitWarned);
  const std::string text = screenText(console);
  const std::string warning =
      "SFSYSOP.MNU line 3: the level of \"(S)ysop Functions\" is \"2S5\", read as 2: every "
      "caller of level 2 and above sees it.";
  const std::string clash =
      "Levels 10, 20 and 100 see two Sysop commands with the key M: \"(M)ail\" and \"(M)ore\".";
  const std::string cut =
      "SFSYSOP.MNU line 4: the text \"(E)dit the users and their settings\" is longer than its "
      "cell and is shown as \"(E)dit the users and their se\".";
  const std::size_t at = text.find(warning);
  const std::size_t firstLevel = text.find("Now making Sysop Menu for security level: 10");
  const std::size_t lastLevel = text.find("Now making Sysop Menu for security level: 100");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_LT(at, firstLevel) << text;
  for (const std::string& note : {clash, cut}) {
    const std::size_t told = text.find(note);
    ASSERT_NE(told, std::string::npos) << note << "\n" << text;
    EXPECT_GT(told, lastLevel) << note;
    EXPECT_EQ(text.find(note, told + 1), std::string::npos) << "told twice: " << note;
  }
  EXPECT_LT(text.find(clash), text.find(cut));
}

}  // namespace
}  // namespace pw
