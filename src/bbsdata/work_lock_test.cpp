// Tests of taking the directories' locks: a lock file that cannot be made is worked past
// with a notice, but one that cannot be opened for want of descriptors stops the work.
#include "bbsdata/work_lock.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "codec/fixed_names.h"
#include "platform/test_support.h"

namespace pw {
namespace {

TEST(WorkLock, ALockFileThatCannotBeMadeIsWorkedOnUnlockedWithANotice) {
  ScratchDir scratch;
  std::filesystem::create_directory(scratch.file(kLockFileName));
  const Directory dir = scratch.open();
  const WorkLocks locks = lockForWork({&dir}, {});
  EXPECT_EQ(locks.outcome, LockOutcome::kTaken);
  EXPECT_TRUE(locks.held.empty());
  EXPECT_FALSE(locks.failure);
  ASSERT_EQ(locks.notices.size(), 1U);
  EXPECT_EQ(locks.notices[0].kind, NoticeKind::kLockNotMade);
}

TEST(WorkLock, NoDescriptorLeftStopsTheWorkWithItsReason) {
  if (!NoDescriptorsLeft::available()) GTEST_SKIP() << "no limit of open files here";
  ScratchDir scratch;
  const Directory bbs = scratch.open();
  std::filesystem::create_directory(scratch.file("display"));
  const Directory display = scratch.open("display");
  WorkLocks locks;
  {
    const NoDescriptorsLeft none;
    locks = lockForWork({&bbs, &display}, {});
  }
  EXPECT_EQ(locks.outcome, LockOutcome::kFailed);
  EXPECT_TRUE(locks.held.empty());
  EXPECT_TRUE(locks.notices.empty()) << "not told as a lock worked past";
  ASSERT_TRUE(locks.failure);
  EXPECT_EQ(locks.failure->kind, ErrorKind::kNoDescriptors);
  EXPECT_EQ(locks.failure->path, scratch.file(kLockFileName));

  // Once descriptors are free again, the same directories are locked.
  const WorkLocks later = lockForWork({&bbs, &display}, {});
  EXPECT_EQ(later.outcome, LockOutcome::kTaken);
  EXPECT_EQ(later.held.size(), 2U);
}

}  // namespace
}  // namespace pw
