// Texts that more than one screen of the shell shows.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bbsdata/cleaner.h"
#include "platform/result.h"

namespace pw {

// The second line of the failure screens about the BBS's files.
inline constexpr std::string_view kCheckConfigLine =
    "Please check your PNLWRT.CFG file. Check PNLWRT.DOC for details.";

// The second line of the failure screens about the display path and the BBS name.
inline constexpr std::string_view kSeeCfgLine =
    "Please check your PNLWRT.CFG file. See PNLWRT.DOC for details.";

// While another copy of the program works on the BBS, and when waiting for it ends.
inline constexpr std::string_view kOtherCopyWaitingLine =
    "Another Panelwright is working on this BBS; waiting for it to finish...";
inline constexpr std::string_view kOtherCopyGaveUpLine =
    "Another Panelwright has been working on this BBS for a minute; gave up.";

// The warning when the lock file `failure` names could not be made.
std::string lockWarning(const Error& failure);

// The warning after a cleaning of the BBS file `file` that failed (it was left as it
// was), that met a newer file saved meanwhile (left as it now is), or that replaced
// the file without making it durable; empty when none of these.
std::string cleaningWarning(std::string_view file, const Result<CleanedFile>& cleaned);

}  // namespace pw
