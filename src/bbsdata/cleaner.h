// Rewrites a BBS file without the second CR of every doubled CR, and without its
// Ctrl-Z tail, replacing it only with a complete, durable cleaned copy.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace pw {

// The streaming state of a cleaning: the byte before the next one, if any.
struct CrCleanState {
  bool previousWasCr = false;
  bool ended = false;  // a Ctrl-Z was met: nothing more is copied
};

// Appends to `out` the cleaned form of `in`, the next bytes of the file.
void cleanChunk(CrCleanState& state, std::string_view in, std::string& out);

// Cleans `path` through the temporary file `tempName` beside it. Fails when the file
// could not be cleaned: it is then exactly as it was, the temporary file is gone, and
// the error names the file and the system's reason. Gives a Warning when the cleaned
// copy took the file's place but the directory sync after it failed.
Result<std::optional<Warning>> cleanDoubledCr(const std::string& path, std::string_view tempName);

}  // namespace pw
