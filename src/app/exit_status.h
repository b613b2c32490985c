// The program's exit statuses, for scripts and nightly events; the highest that
// applies is given.
#pragma once

namespace pw {

inline constexpr int kExitOk = 0;          // done; a check: a run would change and say nothing
inline constexpr int kExitFailure = 1;     // a failure screen was shown
inline constexpr int kExitWarned = 2;      // done, with warnings (a check: something to tell)
inline constexpr int kExitNotWritten = 3;  // ended, but some display files could not be written
inline constexpr int kExitUsage = 64;      // a command line that cannot be followed
// A signal gives 128 + its number: 130 after Ctrl-C, 143 after SIGTERM.

}  // namespace pw
