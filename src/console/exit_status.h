// The exit statuses of both programs, for scripts and nightly events, and the one rule
// that gives a status from what a program told: the highest that applies.
#pragma once

namespace pw {

inline constexpr int kExitOk = 0;          // done; a check: a run would change and say nothing
inline constexpr int kExitFailure = 1;     // a failure screen was shown, or a file not read
inline constexpr int kExitWarned = 2;      // done, with warnings (a check: something to tell)
inline constexpr int kExitNotWritten = 3;  // ended, but some display files could not be written
inline constexpr int kExitUsage = 64;      // a command line that cannot be followed
// A signal gives 128 + its number: 130 after Ctrl-C, 143 after SIGTERM.

// What a program told on its way to its end.
struct Told {
  bool failed = false;      // a failure screen (or, for the viewer, a file it could not read)
  bool notWritten = false;  // display files that could not be written
  int warnings = 0;         // warnings shown (the viewer: parts left out, things flagged)
};

// The status for `told`: kExitFailure, else kExitNotWritten, else kExitWarned, else kExitOk.
constexpr int exitStatus(const Told& told) {
  if (told.failed) return kExitFailure;
  if (told.notWritten) return kExitNotWritten;
  return told.warnings > 0 ? kExitWarned : kExitOk;
}

}  // namespace pw
