// Copies of the program taking turns through the directories' locks.
#include "bbsdata/work_lock.h"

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

// Another copy holding the BBS directory's lock: the waiting copy gives up with a failure
// screen when the other does not finish (a model console does not sleep, so the minute
// passes at once), leaving DAILYLMT.DAT alone; once the other ends, the start goes on.
TEST(WorkLockTest, ASecondCopyWaitsThenGivesUp) {
  ScratchSite site;
  site.writeGoodBbs();
  const std::string dirty = "10,5,5\r\r\n20,6,6\r\r\n100,7,7\r\r\n";
  site.write(site.bbs / "DAILYLMT.DAT", dirty);
  Result<Directory> bbsDir = openDirectory(site.bbs.string());
  ASSERT_TRUE(bbsDir);
  Result<DirectoryLock> other = tryLockDirectory(*bbsDir);  // as another copy would
  ASSERT_TRUE(other);
  ASSERT_FALSE(other->busy);
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"7"}), kExitFailure);
  const std::string text = screenText(console);
  EXPECT_NE(text.find(std::string(kOtherCopyGaveUpLine)), std::string::npos) << text;
  EXPECT_NE(text.find("Try again when it has finished."), std::string::npos) << text;
  EXPECT_EQ(site.read(site.bbs / "DAILYLMT.DAT"), dirty);

  *other = DirectoryLock{};  // the other copy ends
  Console after;
  EXPECT_EQ(runWithKeys(after, site, {"7"}), kExitOk);
  EXPECT_EQ(site.read(site.bbs / "DAILYLMT.DAT"), "10,5,5\r\n20,6,6\r\n100,7,7\r\n");
}

// Nothing in the BBS directory is written when DAILYLMT.DAT is clean and no temporary
// file was left there: its lock is not even asked for, so another copy holding it (or
// a directory where no lock file can be made) costs nothing. A left-over temporary file
// is removed, under the lock.
TEST(WorkLockTest, TheBbsDirectoryIsLockedOnlyWhenSomethingThereIsWritten) {
  ScratchSite site;
  site.writeGoodBbs();
  Result<Directory> bbsDir = openDirectory(site.bbs.string());
  ASSERT_TRUE(bbsDir);
  Result<DirectoryLock> other = tryLockDirectory(*bbsDir);
  ASSERT_TRUE(other);
  ASSERT_FALSE(other->busy);
  Console console;
  EXPECT_EQ(runWithKeys(console, site, {"7"}), kExitOk);
  EXPECT_EQ(screenText(console).find(std::string(kOtherCopyWaitingLine)), std::string::npos);

  site.write(site.bbs / "DAILYLMT.NEW", "half a cleaning");
  Console leftOver;
  EXPECT_EQ(runWithKeys(leftOver, site, {"7"}), kExitFailure);  // waits for the lock
  EXPECT_TRUE(fs::exists(site.bbs / "DAILYLMT.NEW"));
  *other = DirectoryLock{};
  Console after;
  EXPECT_EQ(runWithKeys(after, site, {"7"}), kExitOk);
  EXPECT_FALSE(fs::exists(site.bbs / "DAILYLMT.NEW"));
  EXPECT_EQ(site.read(site.bbs / "DAILYLMT.DAT"), "10,5,5\r\n20,6,6\r\n100,7,7\r\n");
}

}  // namespace
}  // namespace pw
