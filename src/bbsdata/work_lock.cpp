// Taking the directories' locks before a step that writes, waiting for another copy.
#include "bbsdata/work_lock.h"

#include <utility>

namespace pw {
namespace {

constexpr int kRetryMs = 200;

// Tries once to lock every directory; false when one is busy (nothing is held then).
// A lock file that cannot be made is told in `unlocked`.
bool tryAll(const std::vector<const Directory*>& dirs, WorkLocks& locks,
            std::vector<Error>& unlocked, const DirectoryLock* held) {
  locks.held.clear();
  unlocked.clear();
  for (const Directory* dir : dirs) {
    const DirectoryLock* first = locks.held.empty() ? held : &locks.held.front();
    Result<DirectoryLock> lock = tryLockDirectory(*dir, first);
    if (!lock) {
      unlocked.push_back(lock.error());
      continue;
    }
    if (lock->busy) {
      // Let go of what is held, so two copies never wait on each other.
      locks.held.clear();
      return false;
    }
    locks.held.push_back(std::move(*lock));
  }
  return true;
}

}  // namespace

WorkLocks lockForWork(const std::vector<const Directory*>& dirs, const LockWait& wait,
                      const DirectoryLock* held) {
  WorkLocks locks;
  std::vector<Error> unlocked;
  auto taken = [&] {
    for (const Error& error : unlocked) {
      locks.notices.push_back(makeNotice(NoticeKind::kLockNotMade, error.path, {}, error.reason));
    }
    return std::move(locks);
  };
  if (tryAll(dirs, locks, unlocked, held)) return taken();
  if (wait.waiting) wait.waiting();
  for (int waited = 0; waited < kLockWaitSeconds * 1000; waited += kRetryMs) {
    if (wait.pause) wait.pause(kRetryMs);
    if (tryAll(dirs, locks, unlocked, held)) return taken();
  }
  locks.outcome = LockOutcome::kGaveUp;
  return locks;
}

}  // namespace pw
