// Cleaning one of the BBS's own files (DAILYLMT.DAT, SFDOOR.MNU) before it is read. The
// file is looked at first; only when something must be written in the BBS directory
// (the file needs cleaning, or a temporary file an earlier run left there) is that
// directory locked and the file cleaned, so a clean file costs one read and nothing else.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/work_lock.h"
#include "console/console.h"
#include "platform/result.h"

namespace pw {

struct BbsFileCleaning {
  LockOutcome lock = LockOutcome::kTaken;  // kGaveUp: the give-up screen is shown
  std::optional<Error> unreadable;         // the file could not be read: nothing was done
  std::optional<std::size_t> lines;        // its lines as the reading will find them, if known
  std::vector<std::string> warnings;       // for the caller to show once the file is read
  int lockWarnings = 0;                    // lock files that could not be made (already shown)
  bool printed = false;  // the lock printed lines: a line the caller left unfinished was ended
};

// Looks at `path` (the file `fileName` in `dir`) and, when needed, takes `dir`'s lock,
// removes a left-over `tempName` and cleans the file through it. The lock is dropped
// before this returns. Never fails: what went wrong is in the result.
BbsFileCleaning cleanBbsFile(Console& console, int& confirmed, const std::string& dir,
                             const std::string& path, std::string_view fileName,
                             std::string_view tempName);

// The warnings a cleaning of `path` (the file `fileName`) would give about its content,
// found by reading alone, for a check that writes nothing: the bytes after its
// end-of-file mark that it would drop. None when the file cannot be read (the reading
// that follows tells that).
std::vector<std::string> warningsOfACleaning(const std::string& path, std::string_view fileName);

}  // namespace pw
