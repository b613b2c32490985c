// The copies of the program take turns on a BBS: each step that writes into the BBS or
// display directory first takes that directory's lock, waiting while another copy
// holds it.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"

namespace pw {

// How long a copy waits for another before it gives up.
inline constexpr int kLockWaitSeconds = 60;

enum class LockOutcome {
  kTaken,   // every directory is locked by this copy (or cannot be locked at all)
  kGaveUp,  // another copy held one for kLockWaitSeconds: the failure screen is shown
};

// The locks a step holds, dropped when it goes, and how taking them went.
struct WorkLocks {
  LockOutcome outcome = LockOutcome::kTaken;
  std::vector<DirectoryLock> held;
  int warnings = 0;      // lock files that could not be made, told on the console
  bool printed = false;  // lines were printed: a line the caller left unfinished was ended
};

// Takes the locks of `dirs`. While another copy holds one, says so on the console and
// tries again every 200 ms, taking no key (Ctrl-C still ends the program); gives up,
// holding nothing, after kLockWaitSeconds. A directory whose lock file cannot be made
// (read-only, say) is worked on unlocked, with a warning: the work there reports its
// own failures. What it prints starts on a line of its own.
WorkLocks lockForWork(Console& console, int& confirmed, const std::vector<const Directory*>& dirs);

}  // namespace pw
