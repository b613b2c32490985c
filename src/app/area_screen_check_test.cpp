// --check against --make on the screen model: every warning a run gives told by the
// check too, and each display file told by what made it differ.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "app/area_screen.h"
#include "app/main_menu.h"
#include "app/shell.h"
#include "app/shell_test_support.h"
#include "app/startup.h"
#include "console/exit_status.h"

namespace pw {
namespace {

using namespace pw::testing;
namespace fs = std::filesystem;

// Goes through runShell, so the returned value is the exit status of a whole session over one
// area. The tests take the status from here and the text from checkScreens, which calls start-up
// and the check directly.
int runMode(Console& console, const ScratchSite& site, ShellMode mode, MenuArea area) {
  ShellRequest request;
  request.config.workDir = site.root.string();
  request.mode = mode;
  request.areas = {area};
  return runShell(console, request);
}

// The screens of a check, start-up's and the area's, as one text (the model keeps only
// the last screen).
std::string checkScreens(const ScratchSite& site, MenuArea area) {
  // Start-up has to come first, because runCheck works on the site held in `state`. Its screen is
  // copied into `text` before runCheck draws its own header and lines over it.
  Console console;
  ShellState state;
  state.unattended = true;
  state.writesNothing = true;
  const StartupReport startup = runStartup(console, state, site.root.string());
  std::string text = screenText(console);
  // When start-up does not reach the menu there is no area check to run; its text alone is
  // returned, so a failed expectation prints what start-up said.
  if (startup.outcome != StartupOutcome::kMenu) return text;
  runCheck(console, state, areaSpec(area));
  // The space keeps the last word of one screen from joining the first word of the next, which
  // could hide or make up a match.
  return text + " " + screenText(console);
}

// A drawing program's record after art's Ctrl-Z that asks for iCE colours: 128 bytes,
// data type 1 and file type 1 (ANSI) at 94 and 95, the flags at 105.
std::string iceRecord() {
  // 7 characters of text and 121 zero bytes make the 128. The zeros need the counted constructor,
  // since a literal would end at its first zero byte.
  std::string record = "SAUCE00" + std::string(121, '\0');
  record[94] = 1;
  record[95] = 1;
  record[105] = 1;
  return record;
}

// Each warning a run gives, over display files the run has just made: the check tells
// it too and ends 2, though no file is out of date; with nothing to tell it ends 0.
TEST(CheckTest, TellsEveryWarningARunWould) {
  using Change = std::function<void(const ScratchSite&)>;
  // A callable that does nothing, not an empty std::function: both changes of a case are called
  // without a test, and calling an empty one throws std::bad_function_call.
  const Change nothing = [](const ScratchSite&) {};
  const auto levels = [](std::string bytes) {
    // `bytes` is captured by copy because the returned lambda is called long after this call has
    // ended; a reference to the parameter would dangle.
    return [bytes](const ScratchSite& site) { site.write(site.bbs / "DAILYLMT.DAT", bytes); };
  };
  const auto sysopMenu = [](std::string bytes) {
    return [bytes](const ScratchSite& site) { site.write(site.bbs / "SFSYSOP.MNU", bytes); };
  };
  // Levels 1 to 101 are one line more than the 100 that are used, hence the "1 more lines were
  // ignored" expected below.
  std::string manyLevels;
  for (int i = 1; i <= 101; ++i) manyLevels += std::to_string(i) + ",1\r\n";
  struct Case {
    const char* name;
    Change before;  // before --make
    Change after;   // after it
    MenuArea area;
    std::string told;   // empty: nothing, status 0
    bool note = false;  // told as a note, which leaves the status 0
  };
  // Where a change stands matters. One in `before` is already in the files the run makes, so they
  // stay up to date. One in `after` is first met by the check: bytes after Ctrl-Z belong there,
  // because the run's cleaning would drop them, and so does a level removed, which leaves
  // SOP100.CLR behind without a level.
  const Case cases[] = {
      {"nothing to tell", nothing, nothing, MenuArea::Sysop, ""},
      {"LF alone", levels("10,1\n20,2\n"), nothing, MenuArea::Sysop,
       "DAILYLMT.DAT has lines that end in LF alone; the BBS needs CR LF. Only 1 security "
       "level was read."},
      {"past the 100th line", levels(manyLevels), nothing, MenuArea::Sysop,
       "Only the first 100 security levels are used; 1 more lines were ignored."},
      {"a name DOS cannot open", levels("10000,1\r\n"), nothing, MenuArea::Doors,
       "Security level \"10000\" writes SFDR10000.CLR, which a BBS under DOS cannot open"},
      {"names that differ in case", levels("a1,1\r\nA1,2\r\n"), nothing, MenuArea::Sysop,
       "Security levels \"a1\" and \"A1\" both write SOPA1.CLR and .BBS"},
      {"a level that names no file", levels("10,1\r\nA/B,2\r\n"), nothing, MenuArea::Sysop,
       "Security level \"A/B\" cannot be used in a file name; it has no menus."},
      {"a level listed twice", levels("10,1\r\n10,2\r\n"), nothing, MenuArea::Sysop,
       "Security level \"10\" is listed twice in DAILYLMT.DAT; its menus are written once."},
      {"a control character in the name",
       [](const ScratchSite& site) { site.writeConfig("Tab\tBBS"); }, nothing, MenuArea::Sysop,
       "The BBS name has 1 character that would control the caller's terminal"},
      {"bytes after Ctrl-Z", nothing,
       [](const ScratchSite& site) {
         // The levels stay 10, 20 and 100, so the files just made still match and only the 4 bytes
         // of "junk" are new. The escape \x1A ends at the j because that is no hex digit; a letter
         // from a to f there would be taken into it.
         site.write(site.bbs / "DAILYLMT.DAT", "10,5,5\r\n20,6,6\r\n100,7,7\r\n\x1Ajunk");
       },
       MenuArea::Sysop,
       "DAILYLMT.DAT went on for 4 bytes after its end-of-file mark (Ctrl-Z); the cleaning "
       "dropped them."},
      {"bytes after Ctrl-Z in SFDOOR.MNU", nothing,
       [](const ScratchSite& site) { site.write(site.bbs / "SFDOOR.MNU", "Chess,L=10\r\n\x1Ax"); },
       MenuArea::Doors, "SFDOOR.MNU went on for 1 byte after its end-of-file mark"},
      {"records ignored", [](const ScratchSite& site) { site.writeGoodBbs(601); }, nothing,
       MenuArea::Sysop,
       "Only the first 599 commands of SFSYSOP.MNU are used; 2 more records were ignored."},
      {"a level that is not a number as written", levels("10,1\r\n2S5,2\r\n"), nothing,
       MenuArea::Sysop,
       "DAILYLMT.DAT line 2: the level \"2S5\" is read as 2: its menus show the commands of "
       "level 2 and below."},
      {"a command's level that is not a number as written", sysopMenu("X,(S)ysop,Y,2S5,Z\r\n"),
       nothing, MenuArea::Sysop,
       "SFSYSOP.MNU line 1: the level of \"(S)ysop\" is \"2S5\", read as 2: every caller of "
       "level 2 and above sees it."},
      {"a record out of line", sysopMenu("X,(A)dd,Y,10\r\nX,(B)ye,Y,10,Z\r\n"), nothing,
       MenuArea::Sysop, "SFSYSOP.MNU line 2: a record begins inside the line"},
      {"a text cut to its cell", sysopMenu("X,(E)dit the users and their settings,Y,10,Z\r\n"),
       nothing, MenuArea::Sysop,
       "SFSYSOP.MNU line 1: the text \"(E)dit the users and their settings\" is longer than "
       "its cell and is shown as \"(E)dit the users and their se\".",
       true},
      {"a key that three levels meet", sysopMenu("X,(M)ail,Y,10,Z\r\nX,(M)ore,Y,10,Z\r\n"), nothing,
       MenuArea::Sysop,
       "Levels 10, 20 and 100 see two Sysop commands with the key M: \"(M)ail\" and \"(M)ore\".",
       true},
      {"a BBS name past 50 characters",
       [](const ScratchSite& site) { site.writeConfig(std::string(54, 'N') + " BBS"); }, nothing,
       MenuArea::Sysop,
       "The BBS name has 58 characters; the menus show its first 50: \"" + std::string(50, 'N') +
           "\".",
       true},
      {"a level removed", nothing, levels("10,1\r\n20,2\r\n"), MenuArea::Sysop,
       "SOP100.CLR is made by no security level of DAILYLMT.DAT.", true},
      {"UTF-8 art",
       [](const ScratchSite& site) {
         site.write(site.display / "BBSTOP.ANS", "Owl\r\n\xE2\x96\x88\xE2\x96\x88\r\n");
       },
       nothing, MenuArea::Sysop, "BBSTOP.ANS line 2 is UTF-8 text"},
      {"art asking for iCE colours",
       [](const ScratchSite& site) {
         site.write(site.display / "SOPBOT.ANS", "Bye\x1A" + iceRecord());
       },
       nothing, MenuArea::Sysop, "SOPBOT.ANS asks for iCE colours", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSite site;
    // The good site comes first so that `before` can overwrite parts of it. The case with 601
    // records writes it again: 599 are used and 2 are told as ignored.
    site.writeGoodBbs();
    site.write(site.bbs / "SFDOOR.MNU", "Chess,L=10\r\n");
    c.before(site);
    Console make;
    // The status is not looked at here, since a change in `before` can make the run itself warn.
    runMode(make, site, ShellMode::kMake, c.area);
    c.after(site);
    Console check;
    EXPECT_EQ(runMode(check, site, ShellMode::kCheck, c.area),
              c.told.empty() || c.note ? kExitOk : kExitWarned);
    // This is a second check of the same site. It can find what the first one found only because a
    // check writes and cleans nothing.
    const std::string text = checkScreens(site, c.area);
    if (!c.told.empty()) {
      EXPECT_NE(text.find(c.told), std::string::npos) << text;
    }
    // Both the singular and the plural closing line of checkLine hold these words when a file
    // differs, and "are up to date" does not, so one search covers them.
    EXPECT_EQ(text.find("not up to date"), std::string::npos) << text;
  }
}

// A file that differs is blamed on the menu definition file only when that file changed
// after it was made; a read-only one is told as kept and is not out of date.
TEST(CheckTest, DifferingFilesAreToldByTheirCause) {
  struct Case {
    const char* name;
    std::function<void(const ScratchSite&)> change;
    int status;
    std::vector<std::string> told;
    std::vector<std::string> untold;
  };
  const Case cases[] = {
      {"a read-only hand-made menu",
       [](const ScratchSite& site) {
         // The text is written before the write permissions are taken away; the other way round
         // the write could fail. Only the three write bits are removed, so the check can still
         // read the file and see that it differs.
         site.write(site.display / "SOP20.BBS", "hand-made\r\n");
         fs::permissions(site.display / "SOP20.BBS",
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
       },
       kExitOk,
       {"SOP20.BBS is read-only and differs from what SFSYSOP.MNU now gives; it is kept as it "
        "is.",
        "All 6 display files of the Sysop area are up to date."},
       {}},
      {"a display file that cannot be read (a directory in its place)",
       [](const ScratchSite& site) {
         // The file has to go first, as a directory cannot be created under a name that a file
         // holds. Reading then fails for this one file, giving 1 of 6.
         fs::remove(site.display / "SOP20.BBS");
         fs::create_directory(site.display / "SOP20.BBS");
       },
       kExitWarned,
       {"SOP20.BBS could not be read: ",
        "1 of 6 display files of the Sysop area is not up to date."},
       {"are up to date"}},
      {"a new BBS name",
       [](const ScratchSite& site) { site.writeConfig("Other BBS"); },
       kExitWarned,
       {"SOP100.BBS is out of date: run the Sysop area again.",
        "6 of 6 display files of the Sysop area are not up to date."},
       {"is not what"}},
      {"a changed menu file",
       [](const ScratchSite& site) {
         // The comma in the search text keeps "Command 10," from matching a name such as "Command
         // 100,". Both texts have 11 characters, so the file keeps its size. The 2 files expected
         // to differ are those of level 100; SOP10.CLR must not be named.
         std::string menu = site.read(site.bbs / "SFSYSOP.MNU");
         menu.replace(menu.find("Command 10,"), 11, "Renamed 10,");
         site.write(site.bbs / "SFSYSOP.MNU", menu);
         // The time is set after the write, which would otherwise replace it. An hour ahead puts
         // the menu file clearly later than display files made a moment ago, even where file times
         // are coarse, and the blame depends on that order.
         fs::last_write_time(site.bbs / "SFSYSOP.MNU",
                             fs::file_time_type::clock::now() + std::chrono::hours(1));
       },
       kExitWarned,
       {"SOP100.CLR is not what SFSYSOP.MNU now gives.",
        "2 of 6 display files of the Sysop area are not up to date."},
       {"SOP10.CLR", "out of date: run"}},
      {"art added after the files were made",
       [](const ScratchSite& site) {
         // The new art changes both files of all three levels, hence 6 of 6, and being later than
         // they are it is named as the cause.
         site.write(site.display / "SOPTOP.ANS", "Owl\r\n");
         fs::last_write_time(site.display / "SOPTOP.ANS",
                             fs::file_time_type::clock::now() + std::chrono::hours(1));
       },
       kExitWarned,
       {"SOP100.CLR is not what SOPTOP.ANS now gives.",
        "6 of 6 display files of the Sysop area are not up to date."},
       {"out of date: run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSite site;
    site.writeGoodBbs();
    Console make;
    // ASSERT, not EXPECT: if the run does not end clean, the statuses below mean nothing, and the
    // test stops here without trying the remaining cases.
    ASSERT_EQ(runMode(make, site, ShellMode::kMake, MenuArea::Sysop), kExitOk);
    c.change(site);
    Console check;
    EXPECT_EQ(runMode(check, site, ShellMode::kCheck, MenuArea::Sysop), c.status);
    const std::string text = checkScreens(site, MenuArea::Sysop);
    for (const std::string& told : c.told)
      EXPECT_NE(text.find(told), std::string::npos) << told << "\n" << text;
    // The texts that must be absent catch a wrong cause told beside the right one, such as "out of
    // date: run" where a changed file is to blame.
    for (const std::string& untold : c.untold)
      EXPECT_EQ(text.find(untold), std::string::npos) << untold << "\n" << text;
  }
}

}  // namespace
}  // namespace pw
