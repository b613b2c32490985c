// Cleaning one of the BBS's own files (DAILYLMT.DAT, SFDOOR.MNU) before it is read. The
// file is looked at first; only when something must be written in the BBS directory
// (the file needs cleaning, or a temporary file an earlier run left there) is that
// directory locked and the file cleaned, so a clean file costs one read and nothing else.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "bbsdata/notice.h"
#include "bbsdata/work_lock.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

struct BbsFileCleaning {
  LockOutcome lock = LockOutcome::kTaken;  // kGaveUp, kFailed: nothing was done
  std::optional<Error> lockFailure;        // kFailed: why the lock could not be made
  std::optional<Error> unreadable;         // the file could not be read: nothing was done
  std::optional<std::size_t> lines;        // its lines as the reading will find them, if known
  Notices lockNotices;  // lock files that could not be made, told when the lock was taken
  // Told once the file is read: left-over temporary files that could not be removed, why
  // a file that needs cleaning was only read as cleaned (a link, or read-only), then the
  // cleaning's warnings.
  Notices notices;
};

// Looks at `name` (the file `fileName` as found in `dir`) and, when needed, takes `dir`'s
// lock (telling `wait` while another copy holds it), removes the BBS files' left-over
// temporary files and cleans the file through `tempName`. A file that is a link or
// read-only is never written: it is read as the cleaning would leave it, with a note.
// The lock is dropped before this returns; `held` (a lock held already, as lockForWork
// takes it) is not taken twice. Never fails: what went wrong is in the result.
BbsFileCleaning cleanBbsFile(const Directory& dir, std::string_view name, std::string_view fileName,
                             std::string_view tempName, const LockWait& wait,
                             const DirectoryLock* held = nullptr);

// Removes `name`, a temporary file a stopped run left in `dir`, whose lock the caller
// holds (so no copy is using it). Returns the warning that names it when it stays.
std::optional<Notice> removeLeftOver(const Directory& dir, std::string_view name);

// The warnings a cleaning of `name` in `dir` (the file `fileName`) would give about its
// content, found by reading alone, for a check that writes nothing: the bytes after its
// end-of-file mark that it would drop. None when the file cannot be read (the reading
// that follows tells that).
Notices warningsOfACleaning(const Directory& dir, std::string_view name, std::string_view fileName);

}  // namespace pw
