// The copies of the program take turns on a BBS: each step that writes into the BBS or
// display directory first takes that directory's lock, waiting while another copy
// holds it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "bbsdata/notice.h"
#include "platform/file_system.h"

namespace pw {

// How long a copy waits for another before it gives up.
inline constexpr int kLockWaitSeconds = 60;

enum class LockOutcome {
  kTaken,   // every directory is locked by this copy (or cannot be locked at all)
  kGaveUp,  // another copy held one for kLockWaitSeconds: nothing is held
  kFailed,  // a lock file could not be opened for want of descriptors: nothing is held
};

// What the caller is told while a lock is waited for: `waiting` once, when another copy
// holds a lock and the wait begins; `pause` between two tries, for the time given (the
// caller keeps its screen live meanwhile; a caller that passes none does not wait).
struct LockWait {
  std::function<void()> waiting;
  std::function<void(int milliseconds)> pause;
};

// The locks a step holds, dropped when it goes, and how taking them went.
struct WorkLocks {
  LockOutcome outcome = LockOutcome::kTaken;
  std::vector<DirectoryLock> held;
  Notices notices;               // lock files that could not be made (kLockNotMade)
  std::optional<Error> failure;  // kFailed: the lock file and the system's reason
};

// Takes the locks of `dirs`. While another copy holds one, tells `wait` and tries again
// every 200 ms; gives up, holding nothing, after kLockWaitSeconds. A directory whose lock
// file cannot be made (read-only, say) is worked on unlocked, with a notice: the work
// there reports its own failures. A lock file that cannot be opened because the program
// (or the system) has no descriptor left fails, holding nothing: going on unlocked
// would leave the directory open to another copy for a cause that passes. `held`, a lock this
// program holds already (the display directory's, while a run cleans SFDOOR.MNU), is not taken
// again where a directory is that same one under another name.
WorkLocks lockForWork(const std::vector<const Directory*>& dirs, const LockWait& wait,
                      const DirectoryLock* held = nullptr);

}  // namespace pw
