// Rewrites a BBS file without the second CR of every doubled CR, and without its
// Ctrl-Z tail, replacing it only with a complete, durable cleaned copy, and only when
// a byte changes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/cr_filter.h"
#include "bbsdata/field_reader.h"
#include "platform/file_system.h"
#include "platform/result.h"

namespace pw {

// The streaming state of a cleaning.
struct CrCleanState {
  CrFilter filter;
  LineTally lines;  // the lines of the cleaned bytes so far
};

// Appends to `out` the cleaned form of `in`, the next bytes of the file, and adds
// them to `state.lines`.
void cleanChunk(CrCleanState& state, std::string_view in, std::string& out);

// A file as the cleaning found it.
struct CleanedFile {
  // Its lines as readLine reads them, counted while it was read; none when it was not
  // replaced or the file changed meanwhile.
  std::optional<std::size_t> lines;
  // Nothing in the file needed cleaning: it was read and not written.
  bool alreadyClean = false;
  // Another program saved the file while it was being cleaned: the newer file was left
  // as it is, uncleaned.
  bool changedMeanwhile = false;
  std::optional<Warning> notDurable;  // replaced, but the directory sync after it failed
  // Replaced: the bytes that followed the end-of-file mark (Ctrl-Z) and were dropped
  // with it; 0 when the mark was the last byte or there was none.
  std::uint64_t droppedAfterMark = 0;
  // Replaced, but the file's extended attributes (its ACL entries) were not all kept.
  std::optional<Warning> attributesNotKept;
  // Another program went on writing the file through every wait: it was left as it is,
  // uncleaned.
  bool stillChanging = false;
  // Replaced, but the old file could not be removed from under the temporary name.
  std::optional<Warning> oldNotRemoved;
};

// Whether cleaning `path` would change a byte, found by reading it (never written).
struct CleanCheck {
  bool needed = false;
  std::optional<std::size_t> lines;  // when not needed: its lines as readLine reads them
};

// Reads `name` in `dir` to tell whether it needs cleaning, stopping at the first byte
// that would change. Fails when the file cannot be opened or read, naming it and the
// reason.
Result<CleanCheck> checkCleaning(const Directory& dir, std::string_view name);

// Cleans `name` in `dir` through the temporary file `tempName` there, when a byte changes:
// a file that needs no cleaning is read and left as it is (`alreadyClean`), without a
// temporary file. The cleaned copy replaces the file only from bytes no other program
// was writing, and only when the file is still the one that was read: where the system
// gives a read lease, it is held from the read to the new name, and a program that
// opens the file for writing meanwhile keeps the file as it is (`changedMeanwhile`);
// while another has it open for writing the lease is asked again for a few seconds.
// Without a lease the file must stay as read through a pause (the settle check) and
// still hold the bytes read just before it is replaced; a file that changes through
// every try is left (`stillChanging`). Fails when the file could not be cleaned: it is
// then exactly as it was, the temporary file is gone, and the error names the file and
// the system's reason.
Result<CleanedFile> cleanDoubledCr(const Directory& dir, std::string_view name,
                                   std::string_view tempName);

}  // namespace pw
