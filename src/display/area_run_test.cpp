// An area planned and written: what a run streams and when, what a plan holds, and that
// a check's plan writes and locks nothing.
#include "display/area_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_support.h"

namespace pw {
namespace {

namespace fs = std::filesystem;

// A BBS in a scratch directory: PNLWRT.CFG, levels 10, 1+1 (a name DOS refuses) and 20,
// a Sysop menu of two commands, an SFDOOR.MNU with doubled CRs.
struct PlanSite {
  ScratchDir dir;
  PlanSite() {
    fs::create_directory(dir.file("bbs"));
    fs::create_directory(dir.file("display"));
    writeBytes(dir.file("PNLWRT.CFG"), "bbs\r\ndisplay\r\nPlan BBS\r\n");
    writeBytes(dir.file("bbs/DAILYLMT.DAT"), "10,1\r\n1+1,2\r\n20,3\r\n");
    writeBytes(dir.file("bbs/SFSYSOP.MNU"), "X,(A)dd,Y,10,Z\r\nX,(B)ye,Y,20,Z\r\n");
    writeBytes(dir.file("bbs/SFDOOR.MNU"), "Game,=10\r\r\n");
  }
  Site load() const {
    LoadedSite loaded = loadSite(ConfigSource{"", dir.path, ""});
    EXPECT_FALSE(loaded.failure);
    return std::move(loaded.site);
  }
  std::vector<std::string> display() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.file("display"))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Each level's notices come right after its progress, so a screen shows every notice
// under the level it is about.
TEST(AreaRunTest, AWriteStreamsEachLevelThenItsNotices) {
  PlanSite bbs;
  const Site site = bbs.load();
  const AreaSpec& sysop = areaSpec(MenuArea::Sysop);
  std::vector<std::string> events;
  AreaProgress progress;
  progress.levelStarted = [&](const std::string& level) { events.push_back("level " + level); };
  progress.told = [&](const Notices& notices) {
    for (const Notice& notice : notices) events.push_back(noticeText(notice));
  };
  AreaPlan plan = planArea(site, sysop, PlanFor::kRun, progress);
  ASSERT_EQ(plan.failure, PlanFailure::kNone);
  EXPECT_EQ(plan.menuTitle, "Plan BBS Sysop Menu");
  EXPECT_EQ(plan.menu.records, 2u);
  ASSERT_EQ(plan.levels.size(), 3u);
  EXPECT_EQ(plan.levels[0].rows.size(), 1u);  // level 10 sees one command
  EXPECT_EQ(events, std::vector<std::string>{}) << "nothing is told before the write";

  const AreaWrite done = writeArea(site, plan, progress);
  EXPECT_EQ(events,
            (std::vector<std::string>{
                "level 10",
                "level 1+1",
                "Security level \"1+1\" writes SOP1+1.CLR, which a BBS under DOS cannot open: "
                "DOS refuses \"+\" in a name.",
                "level 20",
            }));
  EXPECT_EQ(done.written, 6u);
  EXPECT_EQ(done.warnings, 1);
  EXPECT_EQ(bbs.display(),
            (std::vector<std::string>{"PNLWRT.LCK", "SOP1+1.BBS", "SOP1+1.CLR", "SOP10.BBS",
                                      "SOP10.CLR", "SOP20.BBS", "SOP20.CLR"}));
}

// A run's plan holds the display directory's lock until it goes; a check's and a read's
// lock nothing, clean nothing and write nothing, and a check tells what a run would.
TEST(AreaRunTest, OnlyARunLocksCleansAndWrites) {
  PlanSite bbs;
  const Site site = bbs.load();
  const AreaSpec& doors = areaSpec(MenuArea::Doors);
  for (PlanFor use : {PlanFor::kCheck, PlanFor::kRead}) {
    const AreaPlan plan = planArea(site, doors, use);
    ASSERT_EQ(plan.failure, PlanFailure::kNone);
    EXPECT_EQ(plan.menu.records, 1u);
    EXPECT_EQ(readBytes(bbs.dir.file("bbs/SFDOOR.MNU")), "Game,=10\r\r\n");
    EXPECT_EQ(bbs.display(), std::vector<std::string>{});
    const std::size_t told = plan.check.notes.size();
    EXPECT_EQ(told, use == PlanFor::kCheck ? 7u : 0u);  // 3 levels' 2 files missing, DOS name
  }
  {
    const AreaPlan plan = planArea(site, doors, PlanFor::kRun);
    ASSERT_EQ(plan.failure, PlanFailure::kNone);
    EXPECT_EQ(readBytes(bbs.dir.file("bbs/SFDOOR.MNU")), "Game,=10\r\n");
    Result<DirectoryLock> other = tryLockDirectory(site.displayDir);
    ASSERT_TRUE(other);
    EXPECT_TRUE(other->busy);
  }
  Result<DirectoryLock> after = tryLockDirectory(site.displayDir);
  ASSERT_TRUE(after);
  EXPECT_FALSE(after->busy);
}

// A menu file that is not there fails the plan before anything is locked or read.
TEST(AreaRunTest, AMissingMenuFileFailsThePlan) {
  PlanSite bbs;
  fs::remove(bbs.dir.file("bbs/SFSYSOP.MNU"));
  fs::create_directory(bbs.dir.file("bbs/SFSYSOP.MNU"));
  const Site site = bbs.load();
  bool reading = false;
  AreaProgress progress;
  progress.reading = [&] { reading = true; };
  const AreaPlan plan = planArea(site, areaSpec(MenuArea::Sysop), PlanFor::kRun, progress);
  EXPECT_EQ(plan.failure, PlanFailure::kMenuMissing);
  ASSERT_TRUE(plan.problem);
  EXPECT_EQ(plan.problem->reason, "it is a directory");
  EXPECT_FALSE(reading);
  EXPECT_TRUE(plan.locks.held.empty());
  EXPECT_EQ(bbs.display(), std::vector<std::string>{});
}

// A look at the menu file that fails for another reason than its absence is told with
// that reason, not as a file that is not there.
TEST(AreaRunTest, AFailedLookAtTheMenuFileKeepsItsReason) {
#ifdef _WIN32
  GTEST_SKIP() << "a loop of links is a POSIX file system's";
#endif
  PlanSite bbs;
  fs::remove(bbs.dir.file("bbs/SFSYSOP.MNU"));
  fs::create_symlink("SFSYSOP.MNU", bbs.dir.file("bbs/SFSYSOP.MNU"));  // a loop of links
  const Site site = bbs.load();
  const AreaPlan plan = planArea(site, areaSpec(MenuArea::Sysop), PlanFor::kCheck, {});
  EXPECT_EQ(plan.failure, PlanFailure::kMenuUnreadable);
  ASSERT_TRUE(plan.problem);
  EXPECT_EQ(plan.problem->reason, "Too many levels of symbolic links");
}

}  // namespace
}  // namespace pw
