// Rewrites a BBS file without the second CR of every doubled CR, and without its
// Ctrl-Z tail, replacing it only with a complete, durable cleaned copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/field_reader.h"
#include "platform/result.h"

namespace pw {

// The streaming state of a cleaning: the byte before the next one, if any.
struct CrCleanState {
  bool previousWasCr = false;
  bool ended = false;  // a Ctrl-Z was met: nothing more is copied
  LineTally lines;     // the lines of the cleaned bytes so far
};

// Appends to `out` the cleaned form of `in`, the next bytes of the file, and adds
// them to `state.lines`.
void cleanChunk(CrCleanState& state, std::string_view in, std::string& out);

// A file cleaned in place.
struct CleanedFile {
  // Its lines as readLine reads them, counted while cleaning; none when it was not
  // replaced.
  std::optional<std::size_t> lines;
  // Another program saved the file while it was being cleaned: the newer file was left
  // as it is, uncleaned.
  bool changedMeanwhile = false;
  std::optional<Warning> notDurable;  // replaced, but the directory sync after it failed
};

// Cleans `path` through the temporary file `tempName` beside it. The cleaned copy
// replaces the file only when the file is still the one that was read. Fails when the
// file could not be cleaned: it is then exactly as it was, the temporary file is gone,
// and the error names the file and the system's reason.
Result<CleanedFile> cleanDoubledCr(const std::string& path, std::string_view tempName);

}  // namespace pw
