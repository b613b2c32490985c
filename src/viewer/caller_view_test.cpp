// The caller's screen as text in both hosts' forms, the status line's parts, and the
// state each form of a level's file is read in.
#include "viewer/caller_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "display/area_run.h"
#include "platform/test_support.h"

namespace pw {
namespace {

TEST(CallerTextTest, BothFormsPlainAndColoured) {
  // Row 1: grey "A", a bright blue shade on black, then a blue space and blanks; row 2
  // blank.
  CallerScreen screen;
  screen.rows.resize(2);
  screen.rows[0][0] = Cell{'A', 7, 0};
  screen.rows[0][1] = Cell{0xB1, 9, 0};
  screen.rows[0][2] = Cell{' ', 7, 1};
  struct Case {
    LogForm form;
    bool ansi;
    std::string want;
  };
  const Case cases[] = {
      {LogForm::kUtf8Lf, false, "A\u2592\n\n"},
      {LogForm::kCp437CrLf, false, "A\xB1\r\n\r\n"},
      {LogForm::kUtf8Lf, true, "\x1b[37;40mA\x1b[94;40m\u2592\x1b[37;44m \x1b[0m\n\n"},
      {LogForm::kCp437CrLf, true, "\x1b[37;40mA\x1b[94;40m\xB1\x1b[37;44m \x1b[0m\r\n\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(callerText(screen, c.form, c.ansi), c.want)
        << (c.form == LogForm::kUtf8Lf ? "UTF-8" : "cp437") << (c.ansi ? " ANSI" : "");
  }
}

TEST(CallerStatusLineTest, StateScrollingClashesAndWidth) {
  const AreaSpec& main = areaSpec(MenuArea::Main);
  CallerFile file;
  file.name = "MAIN255.CLR";
  file.bytes = "";
  file.state = DisplayFileState::kReadOnly;
  CallerScreen screen;
  screen.scrolledAway = 7;
  EXPECT_EQ(callerStatusLine("255", main, file, screen),
            "Level 255  Main  MAIN255.CLR read-only and kept  7 rows scroll away");
  file.clashes.resize(2);
  file.clashes[0].key = 'M';
  file.clashes[1].key = '1';
  // Two blanks apart it would be 85 columns: one blank apart it is 80.
  EXPECT_EQ(callerStatusLine("255", main, file, screen),
            "Level 255 Main MAIN255.CLR read-only and kept 7 rows scroll away keys M, 1 clash");
  file.name = "MSG255.CLR";
  screen.scrolledAway = 17;
  EXPECT_EQ(callerStatusLine("255", areaSpec(MenuArea::Message), file, screen),
            "Level 255 Message MSG255.CLR read-only and kept 17 rows scroll away keys M, 1 c>");
  file.clashes.clear();
  file.bytes.reset();
  file.state.reset();
  file.menuProblem = "no SFMAIN.MNU";
  EXPECT_EQ(callerStatusLine("20", main, file, screen),
            "Level 20  Main  MSG255.CLR not checked (no SFMAIN.MNU)  keys: arrows p r q");
  // The keys still fit when they end in the 80th column.
  file.name = "MAIN11111.CLR";
  EXPECT_EQ(callerStatusLine("11111", main, file, screen),
            "Level 11111  Main  MAIN11111.CLR not checked (no SFMAIN.MNU)  keys: arrows p r q");
}

// The plain file is checked as the plain file: a .BBS changed by hand is out of date
// while its .CLR is up to date.
TEST(CallerFileTest, EachFormIsCheckedOnItsOwn) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.file("bbs"));
  std::filesystem::create_directories(dir.file("display"));
  writeBytes(dir.file("PNLWRT.CFG"), "bbs\r\ndisplay\r\nTest BBS\r\n");
  writeBytes(dir.file("bbs/DAILYLMT.DAT"), "10,1\r\n");
  writeBytes(dir.file("bbs/SFMAIN.MNU"), "1,Mail,1,10,1\r\n");
  Result<CallerSite> site = loadCallerSite(ConfigSource{"", dir.path, ""});
  ASSERT_TRUE(site);
  const AreaSpec& main = areaSpec(MenuArea::Main);
  const AreaPlan plan = planArea(site->site, main, PlanFor::kRun);
  ASSERT_EQ(plan.failure, PlanFailure::kNone);
  ASSERT_EQ(writeArea(site->site, plan).notWritten, 0U);
  writeBytes(dir.file("display/MAIN10.BBS"), "changed by hand\r\n");
  EXPECT_EQ(readCallerFile(*site, main, "10", false).state, DisplayFileState::kUpToDate);
  EXPECT_EQ(readCallerFile(*site, main, "10", true).state, DisplayFileState::kOutOfDate);
}

}  // namespace
}  // namespace pw
