// The shell's exit statuses over whole sessions, from the menu and from --make: the
// highest that applies, so that a nightly event tells work left undone from a remark.
#include "app/shell.h"

#include <gtest/gtest.h>

#include "app/shell_test_support.h"
#include "console/exit_status.h"

namespace pw {
namespace {

using namespace pw::testing;
namespace fs = std::filesystem;

TEST(ShellTest, ExitStatusIsTheHighestThatApplies) {
  struct Case {
    const char* name;
    void (*change)(const ScratchSite& site);
    int status;
    bool warnsAtStart = false;  // the menu's first key answers the warnings' prompt
  };
  const Case cases[] = {
      {"all done", [](const ScratchSite&) {}, kExitOk},
      {"a warning",
       [](const ScratchSite& site) { site.write(site.bbs / "DAILYLMT.DAT", "10,1\n20,2\n"); },
       kExitWarned, true},
      {"no levels", [](const ScratchSite& site) { site.write(site.bbs / "DAILYLMT.DAT", ""); },
       kExitWarned, true},
      {"a file not written",
       [](const ScratchSite& site) { fs::create_directory(site.display / "SOP20.BBS"); },
       kExitNotWritten},
      {"a file not written and a warning",
       [](const ScratchSite& site) {
         fs::create_directory(site.display / "SOP10.BBS");
         site.write(site.bbs / "DAILYLMT.DAT", "10,1\n20,2\n");
       },
       kExitNotWritten, true},
      {"a failure screen", [](const ScratchSite& site) { fs::remove(site.bbs / "SFSYSOP.MNU"); },
       kExitFailure},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchSite site;
    site.writeGoodBbs();
    c.change(site);
    Console menu;
    std::vector<Key> keys = {"5", "y", " ", "7"};
    if (c.warnsAtStart) keys.insert(keys.begin(), " ");
    EXPECT_EQ(runWithKeys(menu, site, keys), c.status) << "the menu";
    ShellRequest request;
    request.config.workDir = site.root.string();
    request.mode = ShellMode::kMake;
    request.areas = {MenuArea::Sysop};
    Console make;
    EXPECT_EQ(runShell(make, request), c.status) << "--make";
  }
}

// The status is the session's: a later run that writes everything does not take back an
// earlier run's files not written.
TEST(ShellTest, AnEarlierRunsFilesNotWrittenStayInTheSessionsStatus) {
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "SFMAIN.MNU", "A,Read the news,X,10,Y\r\n");
  fs::create_directory(site.display / "MAIN20.BBS");
  Console menu;
  EXPECT_EQ(runWithKeys(menu, site, {"2", "y", " ", "5", "y", " ", "7"}), kExitNotWritten);
}

// --make goes on past an area whose menu file is there but cannot be read, makes the
// others, names the area left undone at the end and ends as for files not written.
TEST(ShellTest, MakeGoesOnPastAMenuFileThatCannotBeRead) {
#ifdef _WIN32
  GTEST_SKIP() << "a loop of links is a POSIX file system's";
#endif
  ScratchSite site;
  site.writeGoodBbs();
  site.write(site.bbs / "SFMAIN.MNU", "A,Read the news,X,10,Y\r\n");
  fs::create_symlink("SFMSG.MNU", site.bbs / "SFMSG.MNU");  // a loop of links: no reading it
  ShellRequest request;
  request.config.workDir = site.root.string();
  request.mode = ShellMode::kMake;
  request.areas = {MenuArea::Message, MenuArea::Main, MenuArea::Sysop};
  Console make;
  EXPECT_EQ(runShell(make, request), kExitNotWritten);
  EXPECT_TRUE(fs::exists(site.display / "MAIN10.CLR"));
  EXPECT_TRUE(fs::exists(site.display / "SOP100.BBS"));
  EXPECT_FALSE(fs::exists(site.display / "MSG10.CLR"));
  EXPECT_NE(screenText(make).find("The Message menus were not made: SFMSG.MNU could not be "
                                  "read: Too many levels of symbolic links"),
            std::string::npos)
      << screenText(make);
}

}  // namespace
}  // namespace pw
