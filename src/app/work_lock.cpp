// Taking the directories' locks before a step that writes, waiting for another copy.
#include "app/work_lock.h"

#include <utility>

#include "app/messages.h"

namespace pw {
namespace {

constexpr int kRetryMs = 200;

// Tries once to lock every directory; false when one is busy (nothing is held then).
// A lock file that cannot be made is told in `unlocked`.
bool tryAll(const std::vector<const Directory*>& dirs, WorkLocks& locks,
            std::vector<Error>& unlocked) {
  locks.held.clear();
  unlocked.clear();
  for (const Directory* dir : dirs) {
    const DirectoryLock* first = locks.held.empty() ? nullptr : &locks.held.front();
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

WorkLocks lockForWork(Console& console, int& confirmed, const std::vector<const Directory*>& dirs) {
  WorkLocks locks;
  std::vector<Error> unlocked;
  const auto startLine = [&] {
    if (!locks.printed && console.screen.cursorCol != 0) printLine(console, "");
    locks.printed = true;
  };
  auto taken = [&] {
    for (const Error& error : unlocked) {
      startLine();
      printMessage(console, lockWarning(error));
      ++locks.warnings;
    }
    return std::move(locks);
  };
  if (tryAll(dirs, locks, unlocked)) return taken();
  startLine();
  printLine(console, kOtherCopyWaitingLine);
  for (int waited = 0; waited < kLockWaitSeconds * 1000; waited += kRetryMs) {
    sleepShowing(console, kRetryMs);
    if (tryAll(dirs, locks, unlocked)) return taken();
  }
  drawHeader(console, confirmed);
  printLine(console, "");
  printLine(console, "");
  printLine(console, kOtherCopyGaveUpLine);
  printLine(console, "Try again when it has finished.");
  locks.outcome = LockOutcome::kGaveUp;
  return locks;
}

}  // namespace pw
