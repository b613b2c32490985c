// Taking the directories' locks before a step that writes, waiting for another copy.
#include "bbsdata/work_lock.h"

#include <utility>

namespace pw {
namespace {

constexpr int kRetryMs = 200;

enum class Try { kAllTaken, kBusy, kFailed };

// Tries once to lock every directory; nothing is held unless all are taken. A lock
// file that cannot be made is told in `unlocked`; one that failed for want of
// descriptors in `locks.failure`.
Try tryAll(const std::vector<const Directory*>& dirs, WorkLocks& locks,
           std::vector<Error>& unlocked, const DirectoryLock* held) {
  locks.held.clear();
  unlocked.clear();
  for (const Directory* dir : dirs) {
    const DirectoryLock* first = locks.held.empty() ? held : &locks.held.front();
    Result<DirectoryLock> lock = tryLockDirectory(*dir, first);
    if (!lock && lock.error().kind == ErrorKind::kNoDescriptors) {
      locks.held.clear();
      locks.failure = lock.error();
      return Try::kFailed;
    }
    if (!lock) {
      unlocked.push_back(lock.error());
      continue;
    }
    if (lock->busy) {
      // Let go of what is held, so two copies never wait on each other.
      locks.held.clear();
      return Try::kBusy;
    }
    locks.held.push_back(std::move(*lock));
  }
  return Try::kAllTaken;
}

}  // namespace

WorkLocks lockForWork(const std::vector<const Directory*>& dirs, const LockWait& wait,
                      const DirectoryLock* held) {
  WorkLocks locks;
  std::vector<Error> unlocked;
  Try tried = tryAll(dirs, locks, unlocked, held);
  if (tried == Try::kBusy) {
    if (wait.waiting) wait.waiting();
    for (int waited = 0; tried == Try::kBusy && waited < kLockWaitSeconds * 1000;
         waited += kRetryMs) {
      if (wait.pause) wait.pause(kRetryMs);
      tried = tryAll(dirs, locks, unlocked, held);
    }
  }
  switch (tried) {
    case Try::kAllTaken:
      for (const Error& error : unlocked) {
        locks.notices.push_back(makeNotice(NoticeKind::kLockNotMade, error.path, {}, error.reason));
      }
      break;
    case Try::kFailed:
      locks.outcome = LockOutcome::kFailed;
      break;
    case Try::kBusy:
      locks.outcome = LockOutcome::kGaveUp;
      break;
  }
  return locks;
}

}  // namespace pw
