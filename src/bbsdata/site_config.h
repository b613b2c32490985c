// PNLWRT.CFG: the three lines that say where the BBS's files are and what it is called.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace pw {

inline constexpr std::string_view kConfigFileName = "PNLWRT.CFG";
// The BBS name is cut to this many characters.
inline constexpr std::size_t kMaxBbsName = 50;

struct SiteConfig {
  std::string bbsPath;      // directory of DAILYLMT.DAT and the menu definition files
  std::string displayPath;  // directory of the display files
  std::string bbsName;      // the start of every menu title; start-up checks and cuts it
};

// The first three lines of PNLWRT.CFG. Lines end in CR LF, a lone CR or a lone LF; the
// data ends at a Ctrl-Z; a missing line is empty.
SiteConfig parseSiteConfig(std::string_view bytes);

// Reads `workDir`/PNLWRT.CFG (found ignoring case when no exact match). Fails when the
// file is missing, is a directory or cannot be opened or read.
Result<SiteConfig> readSiteConfig(const std::string& workDir);

}  // namespace pw
